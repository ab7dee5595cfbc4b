// The text format of the settings and credential files: a header line, then one typed entry a
// line ("i key 42", "f key 0.5", "s key text"), keys and texts percent-escaped.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

using StoredValue = std::variant<int, float, std::u16string>;
using StoredValues = std::map<std::string, StoredValue, std::less<>>;

std::string FormatKeyValues(const StoredValues& values);
// Nullopt when any line is damaged: a half-trusted file is worse than a fresh start.
std::optional<StoredValues> ParseKeyValues(std::string_view text);

}  // namespace Platform
