#include "client/ValidMail.h"

#include "engine/Utf.h"

#include "platform/Log.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <idn2.h>
#include <pcre2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace LettrixClient {
namespace {

// A quoted local part, or letters, digits and the listed symbols without two dots in a row,
// starting and ending with a letter or digit; then "@"; then an IPv4 address in brackets or
// dot-separated labels ending in a top-level label of 2 to 24 letters. PCRE2 writes the
// conditionals "starts with a quote" and "starts with a bracket" as lookahead conditions.
constexpr std::string_view addressPattern =
    R"(^(?(?=")("[^"]+?"@)|(([0-9a-z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-z])@))(?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-z][-\w]*[0-9a-z]*\.)+[a-z]{2,24}))$)";

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

const pcre2_code* CompiledPattern() {
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(addressPattern.data()), addressPattern.size(),
                                             PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
        if (compiled == nullptr)
            Platform::Log::Error("the e-mail pattern does not compile at " + std::to_string(offset));
        return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
    }();
    return code.get();
}

// The part after the first "@" in its ASCII form; an ASCII domain is its own ASCII form (this
// keeps a bracketed address, which the international-name rules would refuse). Nothing when
// the domain cannot be converted.
std::optional<std::string> WithAsciiDomain(const std::string& address) {
    const std::size_t at = address.find('@');
    if (at == std::string::npos || at + 1 == address.size() || address.find('\n', at) != std::string::npos)
        return address;
    const std::string domain = address.substr(at + 1);
    if (std::all_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return address;
    char* ascii = nullptr;
    if (idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
    std::string converted = address.substr(0, at + 1) + ascii;
    idn2_free(ascii);
    return converted;
}

}  // namespace

bool ValidMail::IsValidEmail(const std::optional<std::u16string>& text) {
    if (!text || text->empty()) return false;
    const std::optional<std::string> address = WithAsciiDomain(LettrixGame::Utf16ToUtf8(*text));
    const pcre2_code* pattern = CompiledPattern();
    if (!address || pattern == nullptr) return false;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(pattern, nullptr), &pcre2_match_data_free);
    if (!match) return false;
    // A failure of the match itself (a malformed text, a match limit) counts as "not valid".
    return pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(address->data()), address->size(), 0, 0, match.get(),
                       nullptr) >= 0;
}

}  // namespace LettrixClient
