// The app's log: plain text lines to standard error and, once opened, to a capped file in the
// state folder (common/Log.h writes them).
#pragma once
#include "common/Log.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace Platform {

using LogLevel = LettrixCommon::LogLevel;

class Log {
public:
    Log() = delete;  // one process-wide log; the receive worker writes to it too
    // See LettrixCommon::LogSink: the file's rotation at its size limit, the console's level.
    static bool OpenFile(const std::filesystem::path& path);
    static void SetFileLimit(std::uintmax_t bytes, int oldFiles);
    static void CloseFile();
    static void SetConsoleLevel(LogLevel level);
    static void Write(LogLevel level, std::string_view line);
    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
};

}  // namespace Platform
