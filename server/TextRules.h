// The bounds on text that comes from the app: display names, e-mail addresses, passwords, words.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace LettrixServer {

// Trimmed of spaces; 1 to 24 units, no control characters. nullopt when it breaks a rule.
std::optional<std::u16string> CheckDisplayName(std::u16string_view name);

// Trimmed, ASCII letters lower-cased (what the store keys addresses by).
std::string NormaliseEmail(std::string_view address);

// 3 to 254 bytes, exactly one "@" neither first nor last, a "." after it, no spaces or control characters.
bool IsAcceptableEmail(std::string_view normalised);

// A suggested word: 2 to 25 letters а..я.
bool IsSuggestableWord(std::u16string_view word);

}  // namespace LettrixServer
