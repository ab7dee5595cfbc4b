// The text forms of the node work: frames in hex on the bus, numbers of the database's text results.
#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixServer::NodeText {

// Turns bytes into lower-case hex and back, high nibble first, and reads decimal integers from
// optional text; decoding accepts either case and relies on -1 marking a character that is no hex
// digit.
inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An odd length or a single bad digit rejects the whole text; empty text gives an empty vector,
// not nullopt.
inline std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t k = 0; k < text.size(); k += 2) {
        const int high = HexValue(text[k]), low = HexValue(text[k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "1f", 1 * 16 + 15 gives 31.
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// Null, text with no leading number and an out-of-range number all give 0, since from_chars then
// leaves value untouched; "12ab" gives 12.
inline int64_t Int(const std::optional<std::string>& text) {
    int64_t value = 0;
    if (text) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

}  // namespace LettrixServer::NodeText
