// UTF-8 <-> UTF-16 at the edges (files, the command line, the log); the game works in UTF-16.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace LettrixGame {

// Strict decoding: nullopt on malformed UTF-8 (bad lead or continuation byte, overlong form,
// surrogate code point, value above U+10FFFF, or a truncated sequence).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// Lone surrogates are written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace LettrixGame
