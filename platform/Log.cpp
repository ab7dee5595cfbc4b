// One mutex keeps lines from different threads whole.
#include "platform/Log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace Platform {
namespace {

std::mutex logLock;
std::ofstream logFile;
LogLevel consoleLevel = LogLevel::Info;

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
    logFile.open(path, std::ios::app);
    return logFile.is_open();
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
    if (logFile.is_open()) logFile << text << std::flush;
}

}  // namespace Platform
