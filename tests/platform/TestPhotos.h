// Photos made by a test: a picture with a pattern the eye (and a comparison) can follow, saved
// as JPEG or PNG, and the same bytes with an orientation tag, damaged or claiming a giant size.
#pragma once
#include "platform/ImageCodecs.h"
#include "platform/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestPhotos {

// Four coloured quarters with soft gradients, so that JPEG's error stays small.
inline Platform::PixelImage Pattern(int width, int height) {
    Platform::PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x * 2 >= width, bottom = y * 2 >= height;
            const auto shade = [](int v, int n) { return static_cast<std::uint8_t>(60 + 150 * v / std::max(1, n)); };
            Platform::Color color{shade(x, width), shade(y, height), 120, 255};
            if (right && !bottom) color = {230, shade(y, height), 40, 255};
            if (!right && bottom) color = {40, 90, shade(x, width), 255};
            if (right && bottom) color = {shade(x + y, width + height), 200, 200, 255};
            image.Set(x, y, color);
        }
    return image;
}

inline std::vector<std::uint8_t> Jpeg(int width, int height) {
    return Platform::EncodeJpeg(Pattern(width, height), 92).value();
}

inline std::vector<std::uint8_t> Png(int width, int height) {
    return Platform::EncodePng(Pattern(width, height)).value();
}

// An Exif block (big- or little-endian TIFF) with one orientation entry, right after SOI.
inline std::vector<std::uint8_t> WithOrientation(std::vector<std::uint8_t> jpeg, int value, bool isLittle) {
    std::vector<std::uint8_t> tiff = isLittle ? std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}
                                              : std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8};
    const auto put16 = [&](int v) {
        if (isLittle) tiff.insert(tiff.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        else tiff.insert(tiff.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    const auto put32 = [&](int v) {
        if (isLittle) put16(v), put16(0);
        else put16(0), put16(v);
    };
    put16(2);                                     // two entries: something else, then the orientation
    put16(0x010F), put16(2), put32(4), put32(0);  // Make, ASCII
    put16(0x0112), put16(3), put32(1), put16(value), put16(0);
    put32(0);
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const std::size_t length = app1.size() - 2;
    app1[2] = static_cast<std::uint8_t>(length >> 8);
    app1[3] = static_cast<std::uint8_t>(length);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

// The frame header (SOF0) rewritten to claim width x height.
inline std::vector<std::uint8_t> ClaimingJpegSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    return jpeg;
}

inline std::vector<std::uint8_t> ClaimingPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                                 std::uint32_t height) {
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
        png[20 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
    }
    return png;
}

// The header kept, the scan cut off after a few bytes and filled with noise.
inline std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes) {
    for (std::size_t at = bytes.size() / 8; at < bytes.size(); ++at) bytes[at] = static_cast<std::uint8_t>(at * 7919);
    bytes.resize(bytes.size() / 4);
    return bytes;
}

inline void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace TestPhotos
