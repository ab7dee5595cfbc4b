// Hand-written because the standard's codecvt facets are deprecated and we need strict checks.
#include "engine/Utf.h"

#include <cstdint>

namespace LettrixGame {

// Converts text between UTF-8 bytes and UTF-16 units, one code point at a time in a single forward
// pass. Decoding gathers a lead byte and its continuation bytes into one value and gives up on the
// whole text at the first malformed sequence, so callers never see a partial result. Encoding has
// no failure result. The two functions share no state, and text that decodes encodes back to the
// same bytes.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result: sequences of one to three bytes give one unit, and four bytes
    // give two.
    out.reserve(utf8.size());
    std::size_t k = 0;
    while (k < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[k]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++k;
            continue;
        }
        int extra = 0;
        char32_t value = 0;
        // The least value that needs this many bytes. The pair C0 80 decodes to 0, below 0x80, so
        // it is refused as overlong.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            value = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            value = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            value = lead & 0x07;
            smallest = 0x10000;
        } else return std::nullopt;
        // k + extra is the index of the sequence's last byte, so the loop below stays inside the
        // text.
        if (k + static_cast<std::size_t>(extra) >= utf8.size()) return std::nullopt;  // truncated sequence
        for (int n = 1; n <= extra; ++n) {
            const auto next = static_cast<uint8_t>(utf8[k + static_cast<std::size_t>(n)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // For D0 B0 the lead leaves 0x10, and (0x10 << 6) | 0x30 gives 0x430, the letter а.
            value = (value << 6) | (next & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
        if (value >= 0x10000) {
            // U+1F600 becomes 0xF600 here, which splits into D83D and DE00.
            value -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(value));
        }
        k += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    auto put = [&out](char32_t value) {
        if (value < 0x80) {
            out.push_back(static_cast<char>(value));
        } else if (value < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (value >> 6)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (value >> 12)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (value >> 18)));
            out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    };
    for (std::size_t k = 0; k < utf16.size(); ++k) {
        const char16_t unit = utf16[k];
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < utf16.size() && utf16[k + 1] >= 0xDC00 &&
            utf16[k + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                (static_cast<char32_t>(utf16[k + 1]) - 0xDC00));
            // Steps over the low half just used; otherwise the next round would take it for a lone
            // surrogate.
            ++k;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return out;
}

}  // namespace LettrixGame
