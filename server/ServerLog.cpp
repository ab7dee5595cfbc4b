// Log lines to standard error, each with its UTC time.
#include "server/ServerLog.h"

namespace LettrixServer {
namespace {

// Keeps one process-wide sink, built on first use, behind the free functions, and prepares client
// text for it: MaskEmail shortens an address, then passes it through Printable.
LettrixCommon::LogSink& ServerLog() {
    static LettrixCommon::LogSink sink(LettrixCommon::LogStyle::UtcTime);
    return sink;
}

}  // namespace

void SetLogLevel(LogLevel lowest) {
    ServerLog().SetConsoleLevel(lowest);
}

void WriteLogLine(LogLevel level, std::string_view line) {
    ServerLog().Write(level, line);
}

bool IsLogged(LogLevel level) {
    return ServerLog().Wants(level);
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
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // escaped; this way UTF-8 letters pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the backslash too keeps a typed "\x0a" distinct from a real newline.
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
