// The server's log: one line per event on standard error, with the UTC time and a level
// (common/Log.h writes them). Lines may come from any thread (network, store, pools, HTTP).
#pragma once
#include "common/Log.h"

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace LettrixServer {

using LogLevel = LettrixCommon::LogLevel;

void SetLogLevel(LogLevel lowest);
void WriteLogLine(LogLevel level, std::string_view line);
bool IsLogged(LogLevel level);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
    WriteLogLine(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    WriteLogLine(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    WriteLogLine(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogDebug(fmt::format_string<Args...> format, Args&&... args) {
    if (!IsLogged(LogLevel::Debug)) return;
    WriteLogLine(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
}

// An e-mail address as the log may show it: the first letter, "***", the domain ("a***@mail.ru").
std::string MaskEmail(std::string_view address);

// Text from a client, safe for one log line: control characters and backslashes escaped, cut to 200 bytes.
std::string Printable(std::string_view text);

}  // namespace LettrixServer
