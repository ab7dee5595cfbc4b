// The modified UTF-8 codec of the protocol's text fields.
#include "protocol/ModifiedUtf8.h"

#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"

namespace LettrixGame {
namespace {

constexpr char16_t replacementUnit = u'\uFFFD';

bool IsContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// One walk serves both decoders; a strict caller stops at the first fault.
template <bool strict>
std::optional<std::u16string> Decode(std::span<const std::uint8_t> bytes) {
    // One unit per byte that is not a continuation byte: the exact length of well-formed text.
    std::size_t units = 0;
    // C3 A9 counts as one unit. For malformed input the count is just a reservation hint, and
    // push_back still grows the text.
    for (const std::uint8_t byte : bytes) units += !IsContinuation(byte);
    std::u16string text;
    text.reserve(units);
    std::size_t k = 0;
    // The common case, plain ASCII, is copied unit for unit before the general walk.
    while (k < bytes.size() && bytes[k] != 0 && bytes[k] < 0x80) text.push_back(bytes[k++]);
    // Takes over at the first zero or non-ASCII byte, and handles any ASCII that comes later.
    while (k < bytes.size()) {
        const std::uint8_t lead = bytes[k];
        if (lead < 0x80) {
            // The encoder writes U+0000 as C0 80, never as a zero byte.
            if constexpr (strict) {
                if (lead == 0) return std::nullopt;
            }
            text.push_back(lead);
            k += 1;
            continue;
        }
        // The lead is at least 0x80 here, so the high nibble is 8 to F; 8 to B and F reach the
        // default case.
        switch (lead >> 4) {
            case 0xC:
            case 0xD: {
                if (k + 2 > bytes.size()) {
                    if constexpr (strict) return std::nullopt;
                    ProtocolLog(LogLevel::Warning, "malformed input partial character at end");
                    text.push_back(replacementUnit);
                    // Ends the walk: the cut-off tail yields a single U+FFFD, however many of its
                    // bytes arrived.
                    k = bytes.size();
                    break;
                }
                const std::uint8_t second = bytes[k + 1];
                if (!IsContinuation(second)) {
                    if constexpr (strict) return std::nullopt;
                    // Lenient decoding goes on with the low six bits of the wrong byte and
                    // consumes it: C3 41 becomes U+00C1, and the 41 is not read again as a letter.
                    ProtocolLog(LogLevel::Warning, "malformed input around byte " + std::to_string(k + 2));
                }
                // C3 A9 gives 3 << 6 | 0x29, which is U+00E9.
                const auto unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (second & 0x3F));
                // Strictly, only the encoder's own form: two bytes for U+0000 and U+0080..U+07FF.
                if constexpr (strict) {
                    // C1 81 would decode to U+0041, which the encoder writes as one byte, so it is
                    // refused; C0 80 passes as U+0000.
                    if (unit != 0 && unit < 0x80) return std::nullopt;
                }
                text.push_back(unit);
                k += 2;
                break;
            }
            case 0xE: {
                if (k + 3 > bytes.size()) {
                    if constexpr (strict) return std::nullopt;
                    ProtocolLog(LogLevel::Warning, "malformed input partial character at end");
                    text.push_back(replacementUnit);
                    k = bytes.size();
                    break;
                }
                const std::uint8_t second = bytes[k + 1];
                const std::uint8_t third = bytes[k + 2];
                if (!IsContinuation(second) || !IsContinuation(third)) {
                    if constexpr (strict) return std::nullopt;
                    ProtocolLog(LogLevel::Warning, "malformed input around byte " + std::to_string(k + 2));
                }
                // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC. Surrogates pass through as
                // single units, with no check that they are paired.
                const auto unit =
                    static_cast<char16_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
                if constexpr (strict) {
                    // Smaller values have a shorter form. This also refuses E0 80 80, since U+0000
                    // is accepted only as C0 80.
                    if (unit < 0x800) return std::nullopt;
                }
                text.push_back(unit);
                k += 3;
                break;
            }
            default:  // 10xxxxxx or 1111xxxx cannot start a sequence
                if constexpr (strict) return std::nullopt;
                ProtocolLog(LogLevel::Warning, "malformed input around byte " + std::to_string(k));
                text.push_back(replacementUnit);
                // Moves on by one byte, so a standard four-byte sequence such as F0 9F 98 80 turns
                // into four U+FFFD.
                k += 1;
                break;
        }
    }
    return text;
}

}  // namespace

// The ranges must match those of WriteModifiedUtf8, because its output buffer is sized from this
// result. U+0000 fails the first test and counts as two bytes: U+0041, U+0000 and U+20AC together
// take 6.
std::size_t ModifiedUtf8Size(std::u16string_view text) {
    std::size_t size = 0;
    for (const char16_t unit : text) {
        if (unit >= 0x0001 && unit <= 0x007F) {
            size += 1;
        } else if (unit <= 0x07FF) {
            size += 2;
        } else {
            size += 3;
        }
    }
    return size;
}

// Writes without a bounds check or a terminator, so out must have room for the full encoded size.
void WriteModifiedUtf8(std::u16string_view text, std::uint8_t* out) {
    for (const char16_t unit : text) {
        if (unit >= 0x0001 && unit <= 0x007F) {
            *out++ = static_cast<std::uint8_t>(unit);
        } else if (unit <= 0x07FF) {
            *out++ = static_cast<std::uint8_t>(0xC0 | ((unit >> 6) & 0x1F));
            *out++ = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<std::uint8_t>(0xE0 | (unit >> 12));
            *out++ = static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
        }
    }
}

void AppendModifiedUtf8WithCount(std::u16string_view text, std::vector<std::uint8_t>& out) {
    const std::size_t size = ModifiedUtf8Size(text);
    // The check comes before out is touched, which keeps it unchanged when this throws.
    if (size > maxStringBytes) throw ProtocolError("encoded string too long: " + std::to_string(size) + " bytes");
    const std::size_t start = out.size();
    out.resize(start + 2 + size);
    // The count goes high byte first and covers the encoded bytes, not the units: 300 is written
    // as 01 2C.
    out[start] = static_cast<std::uint8_t>(size >> 8);
    out[start + 1] = static_cast<std::uint8_t>(size & 0xFF);
    // The pointer is taken after the resize, which may have moved the storage.
    WriteModifiedUtf8(text, out.data() + start + 2);
}

std::u16string DecodeModifiedUtf8(std::span<const std::uint8_t> bytes) {
    // Dereferencing needs no check: each nullopt return in Decode is compiled for the strict form
    // only.
    return *Decode<false>(bytes);
}

std::optional<std::u16string> DecodeModifiedUtf8Strict(std::span<const std::uint8_t> bytes) {
    return Decode<true>(bytes);
}

}  // namespace LettrixGame
