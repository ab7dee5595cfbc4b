// The size checks come from the headers alone (TurboJPEG's header read, PNG's IHDR), so a file
// that claims a giant picture is refused before any allocation.
#include "platform/PhotoFile.h"

#include "platform/ImageCodecs.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace Platform {
namespace {

// The length goes first because png_sig_cmp reads eight bytes.
bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The 64-bit parameters keep the product from overflowing: two sides of 2^30 give 2^60.
bool IsClaimTooLarge(std::int64_t width, std::int64_t height) {
    return width > maxPhotoSide || height > maxPhotoSide || width * height > maxPhotoPixels;
}

// Big-endian, as PNG stores its numbers: 00 00 04 00 gives 1024. The casts keep a high first byte
// from being shifted into an int's sign bit.
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The TIFF structure inside the Exif block: byte order, then IFD0 with its 12-byte entries.
ImageOrientation TiffOrientation(std::span<const std::uint8_t> tiff) {
    // Eight bytes hold the byte order, the magic number and the IFD0 offset. The check also keeps
    // the size() - 2 below from wrapping round.
    if (tiff.size() < 8) return ImageOrientation::Up;
    const bool isLittle = tiff[0] == 'I' && tiff[1] == 'I';
    if (!isLittle && !(tiff[0] == 'M' && tiff[1] == 'M')) return ImageOrientation::Up;
    // Neither reader checks bounds; the code around them makes sure the bytes exist first.
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return isLittle ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return isLittle ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const std::uint32_t ifd = u32(4);
    // The two bytes of the entry count must fit at this offset, which is counted from the start of
    // the TIFF data.
    if (ifd > tiff.size() - 2) return ImageOrientation::Up;
    const std::uint32_t count = u16(ifd);
    for (std::uint32_t k = 0; k < count; ++k) {
        // With IFD0 at 8, the count fills bytes 8 and 9 and the entries start at 10, 22, 34 and so
        // on.
        const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(k);
        // The count comes from the file and may promise more entries than there are bytes.
        if (entry + 12 > tiff.size()) break;
        if (u16(entry) != 0x0112) continue;
        const std::uint32_t value = u16(entry + 8);  // a SHORT sits at the start of the value field
        if (u16(entry + 2) != 3 || value < 1 || value > 8) return ImageOrientation::Up;
        // Exif numbers the orientations 1 to 8 and the enum starts at 0, so 6 becomes 5. The
        // enumerators must keep the Exif order.
        return static_cast<ImageOrientation>(value - 1);
    }
    return ImageOrientation::Up;
}

// Sets error only on failure. An empty file is no error here; ReadPhoto then finds no signature
// and reports NotAPicture.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path, PhotoError& error) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure) {
        error = PhotoError::Unreadable;
        return {};
    }
    if (size > maxPhotoFileBytes) {
        error = PhotoError::TooLarge;
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = PhotoError::Unreadable;
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

PhotoRead ReadJpeg(std::span<const std::uint8_t> bytes, int shorterSideAtLeast) {
    PhotoRead result;
    // tjhandle is a plain void pointer, so unique_ptr can own it; a null handle never reaches
    // tjDestroy.
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), &tjDestroy);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!handle ||
        tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) !=
            0 ||
        width <= 0 || height <= 0) {
        result.error = PhotoError::Damaged;
        return result;
    }
    // Recorded before the limit check, so a TooLarge result still carries the size the file
    // claims.
    result.fileWidth = width;
    result.fileHeight = height;
    if (IsClaimTooLarge(width, height)) {
        result.error = PhotoError::TooLarge;
        return result;
    }
    // The factors come largest first; keep the last that is still big enough.
    int factorCount = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&factorCount);
    // Full size stays in force when shorterSideAtLeast is 0, since the loop below then does not
    // run.
    int scaledWidth = width, scaledHeight = height;
    for (int k = 0; shorterSideAtLeast > 0 && k < factorCount; ++k) {
        const tjscalingfactor f = factors[k];
        // Factors above 1 would enlarge the picture.
        if (f.num > f.denom) continue;
        // TJSCALED rounds up. For 4000 x 3000 and a shorter side of at least 512, 1/4 gives 1000 x
        // 750 and is kept, while 1/8 gives 500 x 375 and is too small.
        const int w = TJSCALED(width, f), h = TJSCALED(height, f);
        // Full size always qualifies, so a photo smaller than the request is decoded as it is.
        const bool isBigEnough = std::min(w, h) >= shorterSideAtLeast || (w == width && h == height);
        if (isBigEnough && w * static_cast<std::int64_t>(h) <= scaledWidth * static_cast<std::int64_t>(scaledHeight)) {
            scaledWidth = w;
            scaledHeight = h;
        }
    }
    // The side limit outranks the request: halving goes on even if the shorter side drops below
    // shorterSideAtLeast.
    while (scaledWidth > maxDecodedSide || scaledHeight > maxDecodedSide) {
        scaledWidth = (scaledWidth + 1) / 2;
        scaledHeight = (scaledHeight + 1) / 2;
    }
    PixelImage picture(scaledWidth, scaledHeight);
    if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), picture.rgba.data(), scaledWidth, 0, scaledHeight,
                      TJPF_RGBA, 0) != 0) {
        // A warning too: a cut or corrupt scan would still give a picture, part of it grey or noise.
        result.error = PhotoError::Damaged;
        return result;
    }
    result.picture = std::move(picture);
    // The pixels stay as the file stores them; the turn they need is only reported.
    result.orientation = JpegOrientation(bytes);
    return result;
}

PhotoRead ReadPng(std::span<const std::uint8_t> bytes) {
    PhotoRead result;
    // The first 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), the width (4)
    // and the height (4).
    if (bytes.size() < 24 || std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR") {
        result.error = PhotoError::Damaged;
        return result;
    }
    // Clamped before the cast: 0xFFFFFFFF would otherwise become -1 and slip under the size
    // limits.
    result.fileWidth = static_cast<int>(std::min<std::uint32_t>(Read32(bytes.data() + 16), 1u << 30));
    result.fileHeight = static_cast<int>(std::min<std::uint32_t>(Read32(bytes.data() + 20), 1u << 30));
    // A PNG is not scaled while decoding, unlike a JPEG, so its own sides must already fit
    // maxDecodedSide.
    if (IsClaimTooLarge(result.fileWidth, result.fileHeight) || result.fileWidth > maxDecodedSide ||
        result.fileHeight > maxDecodedSide) {
        result.error = PhotoError::TooLarge;
        return result;
    }
    // A zero width or height passes the checks above and is refused here, as Damaged.
    std::optional<PixelImage> picture = DecodePng(bytes);
    if (!picture) {
        result.error = PhotoError::Damaged;
        return result;
    }
    result.picture = std::move(*picture);
    return result;
}

}  // namespace

ImageOrientation JpegOrientation(std::span<const std::uint8_t> bytes) {
    // Walk the markers up to the first scan, looking for APP1 "Exif\0\0".
    std::size_t at = 2;
    // Starts at 2, past the start-of-image marker. Each round needs four bytes: 0xFF, the marker
    // and the length.
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;
        // The length counts its own two bytes but not the marker. With a length of 16 at offset 2,
        // the body is the 14 bytes from 6 and the next marker is at 20.
        const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) break;
        const std::span<const std::uint8_t> body = bytes.subspan(at + 4, length - 2);
        // APP1 also carries other data, such as XMP, so a segment without the Exif prefix is
        // stepped over.
        if (marker == 0xE1 && body.size() > 6 && std::equal(body.begin(), body.begin() + 6, "Exif\0\0"))
            return TiffOrientation(body.subspan(6));
        at += 2 + length;
    }
    return ImageOrientation::Up;
}

// The content decides the decoder, whatever the file is called. shorterSideAtLeast affects JPEG
// only.
PhotoRead ReadPhoto(std::span<const std::uint8_t> bytes, int shorterSideAtLeast) {
    if (IsJpeg(bytes)) return ReadJpeg(bytes, shorterSideAtLeast);
    if (IsPng(bytes)) return ReadPng(bytes);
    PhotoRead result;
    result.error = PhotoError::NotAPicture;
    return result;
}

PhotoRead ReadPhotoFile(const std::filesystem::path& path, int shorterSideAtLeast) {
    PhotoRead result;
    const std::vector<std::uint8_t> bytes = ReadBytes(path, result.error);
    if (result.error != PhotoError::None) return result;
    return ReadPhoto(bytes, shorterSideAtLeast);
}

std::u16string PhotoErrorText(PhotoError error) {
    switch (error) {
        case PhotoError::None: return u"";
        case PhotoError::Unreadable: return u"Не удалось открыть файл";
        case PhotoError::NotAPicture: return u"Это не изображение: нужен файл JPEG или PNG";
        case PhotoError::Damaged: return u"Файл изображения повреждён";
        case PhotoError::TooLarge: return u"Изображение слишком большое";
    }
    // Reached only by a value outside the enumerators.
    return u"";
}

// Looks at the name alone, in any letter case; ReadPhoto still judges the content.
bool IsPictureFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

}  // namespace Platform
