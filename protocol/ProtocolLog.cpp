// A single replaceable sink behind a mutex, and the escaping of remote text.
#include "protocol/ProtocolLog.h"

#include "engine/Utf.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace LettrixGame {
namespace {

// Counts bytes after escaping, so a text of line feeds is cut after 256 of them, at four bytes
// each.
constexpr std::size_t maxRemoteTextBytes = 1024;

struct SinkHolder {
    std::mutex mutex;
    ProtocolLogSink sink = [](LogLevel level, std::string_view line) {
        if (level < LogLevel::Warning) return;
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
};

// Kept outside the mutex so that a trace test costs one atomic load; false at first because the
// default sink drops traces.
std::atomic<bool> traceEnabled{false};

// Built on the first call, so lines logged during another file's static initialisation find a
// ready mutex and sink.
SinkHolder& Holder() {
    static SinkHolder holder;
    return holder;
}

// Byte 0x0A gives \x0A: two digits, high half first.
void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

}  // namespace

void SetProtocolLogSink(ProtocolLogSink sink, bool wantsTrace) {
    SinkHolder& holder = Holder();
    std::lock_guard guard(holder.mutex);
    traceEnabled = wantsTrace && static_cast<bool>(sink);
    holder.sink = std::move(sink);
}

bool ProtocolTraceEnabled() {
    return traceEnabled.load(std::memory_order_relaxed);
}

void ProtocolLog(LogLevel level, std::string_view line) {
    SinkHolder& holder = Holder();
    // Held while the sink runs, so a sink must not log or replace the sink itself: the mutex is
    // not recursive.
    std::lock_guard guard(holder.mutex);
    if (holder.sink) holder.sink(level, line);
}

std::string RemoteText(std::u16string_view text) {
    const std::string utf8 = Utf16ToUtf8(text);
    std::string out;
    for (std::size_t k = 0; k < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[k]);
        std::string piece;
        std::size_t length = 1;
        if (lead < 0x20 || lead == 0x7F) {
            AppendEscaped(piece, lead);
        } else if (lead == '\\') {
            piece = "\\\\";
        } else {
            // Utf16ToUtf8 writes well-formed UTF-8, so the lead byte gives the sequence length.
            length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            piece = utf8.substr(k, length);
        }
        // A piece goes in whole or the text ends, which keeps an escape or a multi-byte letter
        // from being cut in half.
        if (out.size() + piece.size() > maxRemoteTextBytes) break;
        out += piece;
        k += length;
    }
    return out;
}

}  // namespace LettrixGame
