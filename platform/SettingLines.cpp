#include "platform/SettingLines.h"

#include "platform/Log.h"

#include <string>

namespace Platform {
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

void ForEachSetting(std::string_view text, std::string_view fileName,
                    const std::function<void(std::string_view key, std::string_view value)>& take) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            Log::Warning(std::string(fileName) + ": a line without '=' is skipped");
            continue;
        }
        take(TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
    }
}

bool IsWebLink(std::string_view value) {
    const bool hasScheme = value.starts_with("https://") || value.starts_with("http://");
    return hasScheme && value.find_first_of(" \t\"'<>") == std::string_view::npos;
}

}  // namespace Platform
