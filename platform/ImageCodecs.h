// PNG (libpng) and JPEG (libjpeg-turbo) to and from PixelImage. Failures return nullopt.
#pragma once
#include "platform/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr int defaultJpegQuality = 75;  // the quality profile pictures are stored at

std::optional<PixelImage> DecodePng(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> EncodePng(const PixelImage& image);
bool SavePng(const PixelImage& image, const std::filesystem::path& path);

// Alpha is dropped: JPEG has none.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const PixelImage& image, int quality = defaultJpegQuality);
std::optional<PixelImage> DecodeJpeg(std::span<const std::uint8_t> bytes);

// Chooses the decoder by the file's signature (PNG or JPEG).
std::optional<PixelImage> DecodeImage(std::span<const std::uint8_t> bytes);
// The same for bytes held as text (an HTTP reply's body, a file read by DataFolder).
std::optional<PixelImage> DecodeImage(std::string_view bytes);
std::optional<PixelImage> LoadImageFile(const std::filesystem::path& path);

}  // namespace Platform
