// Log lines to standard error under one lock, each with its UTC time.
#include "server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace LettrixServer {
namespace {

std::mutex logLock;
std::atomic<LogLevel> lowestLevel{LogLevel::Info};

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void SetLogLevel(LogLevel lowest) {
    lowestLevel = lowest;
}

void WriteLogLine(LogLevel level, std::string_view line) {
    if (level < lowestLevel.load()) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    const std::string text = fmt::format("{}.{:03}Z {} {}\n", stamp, ms, LevelName(level), line);
    const std::lock_guard hold(logLock);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string MaskEmail(std::string_view address) {
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at == 0) return "***";
    return Printable(std::string(address.substr(0, 1)) + "***" + std::string(address.substr(at)));
}

std::string Printable(std::string_view text) {
    constexpr std::size_t maxBytes = 200;
    std::string out;
    for (const char c : text.substr(0, maxBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            out += fmt::format("\\x{:02x}", byte);
        } else {
            out += c;
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

}  // namespace LettrixServer
