// The app's log: plain text lines to standard error and, once opened, to a file in the data folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace Platform {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    Log() = delete;  // one process-wide log; the receive worker writes to it too
    // Appends to the file from now on; false when it cannot be opened (standard error still works).
    // A file that reaches the size limit is renamed to PATH.1 (older ones to PATH.2 ... PATH.N, the
    // oldest dropped) and a fresh one started.
    static bool OpenFile(const std::filesystem::path& path);
    static void SetFileLimit(std::uintmax_t bytes, int oldFiles);
    static void CloseFile();
    // Lines below this level are dropped from standard error (the file keeps everything).
    static void SetConsoleLevel(LogLevel level);
    static void Write(LogLevel level, std::string_view line);
    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
};

}  // namespace Platform
