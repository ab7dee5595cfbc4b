// Floats are written in the shortest form that reads back as the same float, whatever the locale.
#include "platform/KeyValueFile.h"

#include "engine/Utf.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Platform {
namespace {

// Must be the whole first line, newline included, or ParseKeyValues refuses the text.
constexpr std::string_view header = "lettrix-key-values 1";

// Spaces and newlines separate fields and entries, so neither may appear raw in a key or text: "a
// b%" becomes "a%20b%25". UTF-8 bytes above 0x7F pass unchanged.
std::string Escape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        // As a signed char, a byte above 0x7F would be negative and count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == '%' || byte == 0x7F) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        // Both digits must exist: for "%4" i + 2 equals the size, so the text is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        const auto [end, status] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // The end check catches "%4G", where from_chars succeeds after a single digit.
        if (status != std::errc{} || end != text.data() + i + 3) return std::nullopt;
        plain += static_cast<char>(value);
        i += 2;
    }
    return plain;
}

}  // namespace

// Entries follow the map's key order, so equal values give identical text.
std::string FormatKeyValues(const StoredValues& values) {
    std::string text = std::string(header) + "\n";
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value)) {
            text += "i " + Escape(key) + " " + std::to_string(*number) + "\n";
        } else if (const float* real = std::get_if<float>(&value)) {
            char digits[32];
            // to_chars adds no terminator; written.ptr marks the end of the digits.
            const auto written = std::to_chars(digits, digits + sizeof digits, *real);
            text += "f " + Escape(key) + " " + std::string(digits, written.ptr) + "\n";
        } else {
            text += "s " + Escape(key) + " " + Escape(LettrixGame::Utf16ToUtf8(std::get<std::u16string>(value))) + "\n";
        }
    }
    return text;
}

// Takes one line at a time off the front of the view. The first damaged line discards the values
// read so far.
std::optional<StoredValues> ParseKeyValues(std::string_view text) {
    if (!text.starts_with(std::string(header) + "\n")) return std::nullopt;
    text.remove_prefix(header.size() + 1);
    StoredValues values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // a cut-off last line
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The shortest entry has four characters: type, space, a one-character key, space. "s k "
        // is thus a valid empty text.
        if (line.size() < 4 || line[1] != ' ') return std::nullopt;
        const std::size_t space = line.find(' ', 2);
        if (space == std::string_view::npos) return std::nullopt;
        const auto key = Unescape(line.substr(2, space - 2));
        const std::string_view field = line.substr(space + 1);
        // Two spaces after the type, as in "i  5", give an empty key.
        if (!key || key->empty()) return std::nullopt;
        if (line[0] == 'i') {
            int number = 0;
            const auto [last, status] = std::from_chars(field.data(), field.data() + field.size(), number);
            // The whole field must be the number: "42x" stops early, and a number beyond int's
            // range sets the status.
            if (status != std::errc{} || last != field.data() + field.size()) return std::nullopt;
            // If a key occurs twice, the later line wins, even with another type.
            values[*key] = number;
        } else if (line[0] == 'f') {
            float real = 0;
            const auto [last, status] = std::from_chars(field.data(), field.data() + field.size(), real);
            // from_chars also accepts "inf" and "nan", which are refused here.
            if (status != std::errc{} || last != field.data() + field.size() || !std::isfinite(real))
                return std::nullopt;
            values[*key] = real;
        } else if (line[0] == 's') {
            const auto utf8 = Unescape(field);
            if (!utf8) return std::nullopt;
            auto utf16 = LettrixGame::Utf8ToUtf16(*utf8);
            if (!utf16) return std::nullopt;
            values[*key] = std::move(*utf16);
        } else {
            return std::nullopt;
        }
    }
    return values;
}

}  // namespace Platform
