// Picture uploads: the JPEG check and the re-encoding that drops metadata.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace LettrixServer {

// Decodes the whole picture (libjpeg-turbo); nullopt unless it starts FF D8 FF, decodes without
// error and is 16 to 1024 pixels wide and high. On success: the picture re-encoded as baseline
// JPEG at quality 85, with nothing of the original's metadata.
std::optional<std::vector<uint8_t>> CheckAndReencodeJpeg(std::span<const uint8_t> bytes);

// A plain test picture (for tests and the load generator): width by height, quality 75.
std::vector<uint8_t> MakeTestJpeg(int width, int height);

}  // namespace LettrixServer
