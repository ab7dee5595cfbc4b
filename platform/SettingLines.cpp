// The shipped settings files go through the one key = value reader of common/; this layer adds
// the log line for a line without "=" and the link check the shipped files share.
#include "platform/SettingLines.h"

#include "common/KeyValueLines.h"
#include "platform/Log.h"

#include <string>

namespace Platform {
std::string_view TrimBlanks(std::string_view text) {
    return LettrixCommon::TrimmedField(text);
}

void ForEachSetting(std::string_view text, std::string_view fileName,
                    const std::function<void(std::string_view key, std::string_view value)>& take) {
    for (const LettrixCommon::KeyValueLine& line :
         LettrixCommon::ParseKeyValueLines(text, LettrixCommon::KeyValueComments::WholeLinesOnly)) {
        if (!line.hasEquals) {
            Log::Warning(std::string(fileName) + ": a line without '=' is skipped");
            continue;
        }
        take(line.key, line.value);
    }
}

bool IsWebLink(std::string_view value) {
    const bool hasScheme = value.starts_with("https://") || value.starts_with("http://");
    return hasScheme && value.find_first_of(" \t\"'<>") == std::string_view::npos;
}

}  // namespace Platform
