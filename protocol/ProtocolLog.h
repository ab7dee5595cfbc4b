// The protocol's log lines. The app points the sink at its own log; by default warnings and
// errors go to standard error and trace lines are dropped. Lines may come from the receive
// worker, so the sink is called under a lock of its own.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace LettrixGame {

enum class LogLevel { Trace, Info, Warning, Error };

using ProtocolLogSink = std::function<void(LogLevel level, std::string_view line)>;

// Replaces the sink; an empty function silences the protocol. wantsTrace false drops the trace
// lines (those that are not failures) before they are even formatted.
void SetProtocolLogSink(ProtocolLogSink sink, bool wantsTrace = true);
void ProtocolLog(LogLevel level, std::string_view line);
// Whether trace lines reach a sink; hot paths test it before they build a line. The default
// sink drops traces.
bool ProtocolTraceEnabled();
inline void ProtocolTrace(std::string_view line) {
    if (ProtocolTraceEnabled()) ProtocolLog(LogLevel::Trace, line);
}

// Text that came from the network, made safe for one log line: UTF-8, control characters and
// backslashes escaped, cut to at most 1 KiB so a hostile peer cannot flood or forge lines.
std::string RemoteText(std::u16string_view text);

// The log's spelling of a flag, as the rest of the app writes it.
inline const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace LettrixGame
