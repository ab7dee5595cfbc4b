// Bytes as upper-case hexadecimal text: the credential digest is kept and sent back this way.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LettrixGame {

class HexBin {
public:
    HexBin() = delete;

    // Two characters per byte, high nibble first; absent input gives absent output.
    static std::u16string encode(std::span<const std::uint8_t> bytes);
    static std::optional<std::u16string> encode(const std::optional<std::vector<std::uint8_t>>& bytes);
};

}  // namespace LettrixGame
