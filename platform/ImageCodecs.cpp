// The simplified libpng API and the TurboJPEG API do the work; this file only adapts buffers.
#include "platform/ImageCodecs.h"

#include <png.h>
#include <turbojpeg.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace Platform {
namespace {

// Both decoders apply this to each side, so the largest RGBA buffer is 8192 x 8192 x 4 bytes, 256
// MiB.
constexpr unsigned maxImageSide = 8192;  // far beyond any picture the app shows or sends

// libpng wants the structure zeroed and its version set before the first call. The destructor
// releases the read or write state, so an early return needs no cleanup of its own.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

// Owns the handle from the tjInit call on. A failed init leaves it null, which callers check
// before use and the destructor skips.
struct TurboHandle {
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    ~TurboHandle() {
        if (handle != nullptr) tjDestroy(handle);
    }
};

}  // namespace

// Reads the header first, checks the claimed size, and only then allocates the pixels and decodes
// into them.
std::optional<PixelImage> DecodePng(std::span<const std::uint8_t> bytes) {
    PngImage png;
    if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) return std::nullopt;
    // A damaged or hostile header must not make us allocate gigabytes.
    if (png.image.width == 0 || png.image.height == 0 || png.image.width > maxImageSide ||
        png.image.height > maxImageSide)
        return std::nullopt;
    // Set between the two read calls: libpng then converts palette, grey and 16-bit pictures to
    // four 8-bit channels, the layout the buffer below has.
    png.image.format = PNG_FORMAT_RGBA;
    PixelImage result(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
    // A row stride of 0 means tightly packed rows. No background colour is needed because the
    // alpha channel is kept.
    if (png_image_finish_read(&png.image, nullptr, result.rgba.data(), 0, nullptr) == 0) return std::nullopt;
    return result;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const PixelImage& image) {
    if (image.IsEmpty()) return std::nullopt;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width);
    png.image.height = static_cast<png_uint_32>(image.height);
    png.image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the encoded size; the second call writes into a
    // vector of that size.
    if (png_image_write_to_memory(&png.image, nullptr, &size, 0, image.rgba.data(), 0, nullptr) == 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&png.image, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr) == 0)
        return std::nullopt;
    // The second call stores the number of bytes really written in size.
    bytes.resize(size);
    return bytes;
}

bool SavePng(const PixelImage& image, const std::filesystem::path& path) {
    const auto bytes = EncodePng(image);
    if (!bytes) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // Flushing here brings out errors of buffered writes, such as a full disk. A file that failed
    // to open ends up false here too.
    return static_cast<bool>(file.flush());
}

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const PixelImage& image, int quality) {
    if (image.IsEmpty()) return std::nullopt;
    TurboHandle compressor(tjInitCompress());
    if (compressor.handle == nullptr) return std::nullopt;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // A null output makes TurboJPEG allocate the buffer itself, and a pitch of 0 means packed
    // rows.
    const int status = tjCompress2(compressor.handle, image.rgba.data(), image.width, 0, image.height, TJPF_RGBA,
                                   &output, &outputSize, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
    // Takes the buffer over before the status check, so it goes back through tjFree on failure as
    // well.
    std::unique_ptr<unsigned char, decltype(&tjFree)> owned(output, &tjFree);
    if (status != 0) return std::nullopt;
    return std::vector<std::uint8_t>(output, output + outputSize);
}

std::optional<PixelImage> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    TurboHandle decompressor(tjInitDecompress());
    if (decompressor.handle == nullptr || bytes.empty()) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decompressor.handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > static_cast<int>(maxImageSide) || height > static_cast<int>(maxImageSide))
        return std::nullopt;
    PixelImage result(width, height);
    if (tjDecompress2(decompressor.handle, bytes.data(), bytes.size(), result.rgba.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_ACCURATEDCT) != 0)
        return std::nullopt;
    return result;
}

std::optional<PixelImage> DecodeImage(std::span<const std::uint8_t> bytes) {
    // The length is checked first because png_sig_cmp reads eight bytes.
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return DecodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
    return std::nullopt;
}

std::optional<PixelImage> DecodeImage(std::string_view bytes) {
    return DecodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<PixelImage> LoadImageFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // An empty file gives an empty vector, which matches neither signature and so yields nullopt.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return DecodeImage(bytes);
}

}  // namespace Platform
