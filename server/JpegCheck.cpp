// JPEG decoding and encoding through TurboJPEG.
#include "server/JpegCheck.h"

#include <turbojpeg.h>

#include <memory>

namespace LettrixServer {
namespace {

// Checks an uploaded JPEG by decoding it in full and gives back a fresh one made from its pixels.
// CheckAndReencodeJpeg tests the first bytes, then the header's dimensions, and only then
// allocates and decodes, so the cheap tests come first. Encode is shared with MakeTestJpeg, which
// draws a picture instead of decoding one. Failures come back as nullopt or an empty vector.
constexpr int smallestSide = 16;
constexpr int largestSide = 1024;
constexpr int storedQuality = 85;

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// rgb must hold width * height * 3 bytes without padding between rows, which is what the pitch of
// 0 tells TurboJPEG.
std::optional<std::vector<uint8_t>> Encode(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
    const Handle compressor(tjInitCompress());
    if (!compressor) return std::nullopt;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (tjCompress2(compressor.get(), rgb.data(), width, 0, height, TJPF_RGB, &out, &outSize, TJSAMP_420, quality,
                    TJFLAG_ACCURATEDCT) != 0) {
        tjFree(out);
        return std::nullopt;
    }
    std::vector<uint8_t> jpeg(out, out + outSize);
    // TurboJPEG allocated the buffer, so tjFree must release it, here and on the failure path; the
    // caller gets a copy.
    tjFree(out);
    return jpeg;
}

}  // namespace

std::optional<std::vector<uint8_t>> CheckAndReencodeJpeg(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return std::nullopt;
    const Handle decompressor(tjInitDecompress());
    if (!decompressor) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decompressor.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        return std::nullopt;
    }
    // Tested before the allocation, as a small file can declare huge dimensions. At 1024 by 1024
    // the pixels take 3145728 bytes, the most this function allocates for them.
    if (width < smallestSide || width > largestSide || height < smallestSide || height > largestSide)
        return std::nullopt;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // TJFLAG_STOPONWARNING: a truncated or damaged stream is a failure, not a grey bottom half.
    if (tjDecompress2(decompressor.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), rgb.data(), width, 0,
                      height, TJPF_RGB, TJFLAG_STOPONWARNING) != 0) {
        return std::nullopt;
    }
    // Only pixels go into the new file, so metadata or bytes appended to the upload are not
    // carried over.
    return Encode(rgb, width, height, storedQuality);
}

std::vector<uint8_t> MakeTestJpeg(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel =
                &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
            // Red grows from left to right and green from top to bottom: at width 100, x = 50
            // gives 50 * 255 / 100 = 127.
            pixel[0] = static_cast<uint8_t>(x * 255 / width);
            pixel[1] = static_cast<uint8_t>(y * 255 / height);
            pixel[2] = 128;
        }
    }
    return Encode(rgb, width, height, 75).value_or(std::vector<uint8_t>());
}

}  // namespace LettrixServer
