// One mutex keeps lines from different threads whole. The file is capped: a long-lived game would
// otherwise fill the disk with its log.
#include "platform/Log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace Platform {
namespace {

constexpr std::uintmax_t defaultFileLimit = 1024 * 1024;
constexpr int defaultOldFiles = 3;

std::mutex logLock;
std::ofstream logFile;
std::filesystem::path logPath;
std::uintmax_t fileLimit = defaultFileLimit;
int oldFiles = defaultOldFiles;
LogLevel consoleLevel = LogLevel::Info;

std::filesystem::path OldFile(int number) {
    return std::filesystem::path(logPath.string() + "." + std::to_string(number));
}

// Under logLock: PATH.N-1 to PATH.N, ..., PATH to PATH.1, then a fresh PATH.
void RotateFile() {
    logFile.close();
    std::error_code ignored;
    if (oldFiles < 1) {
        std::filesystem::remove(logPath, ignored);
    } else {
        std::filesystem::remove(OldFile(oldFiles), ignored);
        for (int number = oldFiles - 1; number >= 1; --number)
            std::filesystem::rename(OldFile(number), OldFile(number + 1), ignored);
        std::filesystem::rename(logPath, OldFile(1), ignored);
    }
    logFile.clear();
    logFile.open(logPath, std::ios::app);
}

std::string_view LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

bool Log::OpenFile(const std::filesystem::path& path) {
    const std::scoped_lock hold(logLock);
    logFile.close();
    logFile.clear();
    logPath = path;
    logFile.open(path, std::ios::app);
    return logFile.is_open();
}

void Log::SetFileLimit(std::uintmax_t bytes, int keptFiles) {
    const std::scoped_lock hold(logLock);
    fileLimit = bytes;
    oldFiles = keptFiles;
}

void Log::CloseFile() {
    const std::scoped_lock hold(logLock);
    logFile.close();
}

void Log::SetConsoleLevel(LogLevel level) {
    const std::scoped_lock hold(logLock);
    consoleLevel = level;
}

void Log::Write(LogLevel level, std::string_view line) {
    const std::scoped_lock hold(logLock);
    const std::string text = TimeStamp() + " " + std::string(LevelName(level)) + ": " + std::string(line) + "\n";
    if (level >= consoleLevel) std::cerr << text << std::flush;
    if (!logFile.is_open()) return;
    logFile << text << std::flush;
    const auto size = logFile.tellp();
    if (size >= 0 && static_cast<std::uintmax_t>(size) >= fileLimit) RotateFile();
}

}  // namespace Platform
