// The file is capped: a long-lived program would otherwise fill the disk with its log.
#include "common/Log.h"

#include <cstdio>
#include <ctime>

namespace LettrixCommon {
namespace {

std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

std::string FormatLogLine(LogStyle style, LogLevel level, std::string_view line,
                          std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    char stamp[48];
    std::string text;
    if (style == LogStyle::LocalTime) {
        // The _r form fills our own parts; Write formats without the lock, so a shared buffer
        // could mix the times of two threads.
        localtime_r(&seconds, &parts);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
        text.append(stamp).append(" ").append(LevelName(level)).append(": ");
    } else {
        gmtime_r(&seconds, &parts);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
        const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &parts);
        // strftime returns the length without the closing zero, so the milliseconds overwrite that
        // zero: 250 ms adds ".250Z".
        std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ", static_cast<int>(ms));
        text.append(stamp).append(" ").append(LevelName(level)).append(" ");
    }
    text.append(line).append("\n");
    return text;
}

bool LogSink::OpenFile(const std::filesystem::path& path) {
    const std::scoped_lock hold(lock_);
    file_.close();
    // Closing a stream that has no file sets its fail bit; this wipes it, along with errors left
    // by an earlier file.
    file_.clear();
    path_ = path;
    file_.open(path, std::ios::app);
    hasFile_ = file_.is_open();
    return file_.is_open();
}

void LogSink::SetFileLimit(std::uintmax_t bytes, int oldFiles) {
    const std::scoped_lock hold(lock_);
    // Compared only after a line is written, so a lower limit takes effect with the next line.
    fileLimit_ = bytes;
    oldFiles_ = oldFiles;
}

void LogSink::CloseFile() {
    const std::scoped_lock hold(lock_);
    file_.close();
    hasFile_ = false;
}

void LogSink::SetConsoleLevel(LogLevel level) {
    consoleLevel_ = level;
}

void LogSink::Write(LogLevel level, std::string_view line) {
    const bool toConsole = level >= consoleLevel_.load();
    if (!toConsole && !hasFile_.load()) return;
    // Formatted before the lock: threads wait only for each other's writes.
    const std::string text = FormatLogLine(style_, level, line, std::chrono::system_clock::now());
    const std::scoped_lock hold(lock_);
    if (toConsole) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    // hasFile_ was read without the lock and another thread may have closed the file since; this
    // check under the lock decides.
    if (!file_.is_open()) return;
    file_ << text << std::flush;
    const auto size = file_.tellp();
    // tellp gives -1 on failure, which the cast would turn into a huge size, hence the sign test
    // first. The line that reaches the limit is already written whole, so a file can end a little
    // over it.
    if (size >= 0 && static_cast<std::uintmax_t>(size) >= fileLimit_) RotateFile();
}

// Under lock_: PATH.N-1 to PATH.N, ..., PATH to PATH.1, then a fresh PATH.
void LogSink::RotateFile() {
    file_.close();
    const auto old = [this](int number) {
        return std::filesystem::path(path_.string() + "." + std::to_string(number));
    };
    // Older files need not exist yet, so failed removes and renames are passed over.
    std::error_code ignored;
    if (oldFiles_ < 1) {
        std::filesystem::remove(path_, ignored);
    } else {
        std::filesystem::remove(old(oldFiles_), ignored);
        // Runs from the highest number down, so each target name is already free. With three old
        // files, .3 is removed, then .2 becomes .3 and .1 becomes .2; counting up would move .1
        // over .2 and lose it.
        for (int number = oldFiles_ - 1; number >= 1; --number)
            std::filesystem::rename(old(number), old(number + 1), ignored);
        std::filesystem::rename(path_, old(1), ignored);
    }
    file_.clear();
    file_.open(path_, std::ios::app);
    // If the fresh file cannot be opened, this turns false and Write goes on with standard error
    // alone.
    hasFile_ = file_.is_open();
}

}  // namespace LettrixCommon
