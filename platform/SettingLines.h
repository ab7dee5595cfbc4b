// The shipped settings files' text: "key = value" lines, "#" starting a comment line, blanks
// and CRLF line ends allowed; a line without "=" is skipped with a log line naming the file.
#pragma once
#include <functional>
#include <string_view>

namespace Platform {

void ForEachSetting(std::string_view text, std::string_view fileName,
                    const std::function<void(std::string_view key, std::string_view value)>& take);

// The text without the blanks, tabs and carriage returns at either end.
std::string_view TrimBlanks(std::string_view text);

// An http or https link with nothing in it that would end it early in a command or a page.
bool IsWebLink(std::string_view value);

}  // namespace Platform
