// Text bounds.
#include "server/TextRules.h"

#include "engine/Letters.h"

#include <algorithm>

namespace LettrixServer {
namespace {

// The upper range takes in DEL (0x7F) and the C1 controls up to 0x9F as well as the codes below
// 0x20.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000';
}

}  // namespace

std::optional<std::u16string> CheckDisplayName(std::u16string_view name) {
    while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    // Length is judged after trimming, so a name of nothing but spaces is refused as empty. The 24
    // counts UTF-16 units: a character stored as a surrogate pair uses two.
    if (name.empty() || name.size() > 24) return std::nullopt;
    if (std::any_of(name.begin(), name.end(), [](char16_t c) { return IsControl(c) || c == u'\t'; }))
        return std::nullopt;
    return std::u16string(name);
}

std::string NormaliseEmail(std::string_view address) {
    while (!address.empty() && (address.front() == ' ' || address.front() == '\t')) address.remove_prefix(1);
    while (!address.empty() && (address.back() == ' ' || address.back() == '\t')) address.remove_suffix(1);
    std::string out(address);
    // Only A to Z change, independent of the locale; bytes of UTF-8 sequences pass through
    // untouched.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool IsAcceptableEmail(std::string_view address) {
    if (address.size() < 3 || address.size() > 254) return false;
    const std::size_t at = address.find('@');
    // The order matters: once the first "@" is known to exist and not to be last, the second
    // search starts inside the text.
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    if (address.substr(at + 1).find('.') == std::string_view::npos) return false;
    // Without the unsigned cast, a signed char of 0x80 or above would be negative and count as a
    // control character.
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

bool IsSuggestableWord(std::u16string_view word) {
    return word.size() >= 2 && word.size() <= 25 && LettrixGame::IsBoardWord(word);
}

}  // namespace LettrixServer
