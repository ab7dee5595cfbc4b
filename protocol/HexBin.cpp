// Upper-case hexadecimal text of a byte string.
#include "protocol/HexBin.h"

namespace LettrixGame {

std::u16string HexBin::encode(std::span<const std::uint8_t> bytes) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // The shift and the mask both yield 0 to 15, so 0x3C becomes "3C".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

std::optional<std::u16string> HexBin::encode(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    // The explicit span selects the other overload. A present but empty vector gives empty text,
    // not nullopt.
    return encode(std::span<const std::uint8_t>(*bytes));
}

}  // namespace LettrixGame
