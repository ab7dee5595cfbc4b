// Text fields on the wire: modified UTF-8 over UTF-16 code units, one unit at a time. U+0000
// takes two bytes (C0 80) and a surrogate pair becomes two three-byte sequences, so there are
// no four-byte sequences.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LettrixGame {

inline constexpr std::size_t maxStringBytes = 65535;  // the field's 16-bit count

// The encoded size in bytes, without the two count bytes.
std::size_t ModifiedUtf8Size(std::u16string_view text);

// Writes the encoded units (ModifiedUtf8Size(text) bytes, no count) to out.
void WriteModifiedUtf8(std::u16string_view text, std::uint8_t* out);

// Appends the count and the encoded units. Throws ProtocolError ("encoded string too long: N
// bytes") when the encoding exceeds 65,535 bytes; nothing is appended then.
void AppendModifiedUtf8WithCount(std::u16string_view text, std::vector<std::uint8_t>& out);

// Lenient decoding for the client: malformed sequences are logged and decoded from the bits
// present; a byte that cannot start a sequence, or a sequence cut off by the end, becomes
// U+FFFD and decoding goes on after it. Never reads past the bytes given.
std::u16string DecodeModifiedUtf8(std::span<const std::uint8_t> bytes);

// Strict decoding for the server: nullopt on any malformed sequence and on any form the encoder
// does not write (a zero byte, an overlong sequence), so what decodes encodes back the same.
std::optional<std::u16string> DecodeModifiedUtf8Strict(std::span<const std::uint8_t> bytes);

}  // namespace LettrixGame
