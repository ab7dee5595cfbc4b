// The log of every program: one line per event on standard error and, once a file is opened, in
// a capped file. The app and the server write the same levels in lines of their own style.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace LettrixCommon {

enum class LogLevel { Debug, Info, Warning, Error };

enum class LogStyle {
    LocalTime,  // "2026-05-01 12:00:00 info: text", the local time to the second (the app's)
    UtcTime,    // "2026-05-01T10:00:00.250Z info text", UTC to the millisecond (the server's)
};

// One line with its newline.
std::string FormatLogLine(LogStyle style, LogLevel level, std::string_view line,
                          std::chrono::system_clock::time_point when);

// Lines may come from any thread; one lock keeps each whole.
class LogSink {
public:
    explicit LogSink(LogStyle style) : style_(style) {}
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    // Appends to the file from now on; false when it cannot be opened (standard error still
    // works). A file that reaches the size limit is renamed to PATH.1 (older ones to PATH.2 ...
    // PATH.N, the oldest dropped) and a fresh one started.
    bool OpenFile(const std::filesystem::path& path);
    void SetFileLimit(std::uintmax_t bytes, int oldFiles);
    void CloseFile();
    // Lines below this level are dropped from standard error (the file keeps everything).
    void SetConsoleLevel(LogLevel level);
    void Write(LogLevel level, std::string_view line);
    // Whether a line of this level goes anywhere: callers skip formatting one that would not.
    bool Wants(LogLevel level) const { return level >= consoleLevel_.load() || hasFile_.load(); }

private:
    void RotateFile();

    const LogStyle style_;
    std::mutex lock_;
    std::ofstream file_;
    std::filesystem::path path_;
    std::uintmax_t fileLimit_ = 1024 * 1024;
    int oldFiles_ = 3;
    // Read without the lock, so a line nobody wants costs no wait.
    std::atomic<LogLevel> consoleLevel_{LogLevel::Info};
    std::atomic<bool> hasFile_{false};
};

}  // namespace LettrixCommon
