// The log's two line styles, byte for byte, and the sink's levels and capped file.
#include "common/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace LettrixCommon {
namespace {

// Turns whole seconds and a millisecond part into the time point that `FormatLogLine` takes, so
// the first test can compare complete lines against fixed text. The second test writes through a
// real `LogSink` into a temporary folder and searches the file afterwards, since those lines carry
// the current time. The first test also changes the process's time zone and has to put it back for
// the tests that run after it.
std::chrono::system_clock::time_point At(std::time_t seconds, int ms) {
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(ms);
}

TEST(LogLine, WritesTheAppAndServerStyles) {
    // 2026-05-01 10:00:00 UTC; the local style is checked in a fixed zone.
    constexpr std::time_t when = 1777629600;
    const char* zone = std::getenv("TZ");
    // Copied because `setenv` may invalidate the text that `getenv` pointed to.
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed `TZ`.
    tzset();
    struct Case {
        LogStyle style;
        LogLevel level;
        int ms;
        const char* expected;
    };
    // The local style drops the milliseconds, while the UTC style pads them to three digits, so 7
    // becomes `.007`.
    const Case cases[] = {
        {LogStyle::LocalTime, LogLevel::Info, 250, "2026-05-01 10:00:00 info: the line\n"},
        {LogStyle::LocalTime, LogLevel::Warning, 0, "2026-05-01 10:00:00 warning: the line\n"},
        {LogStyle::LocalTime, LogLevel::Debug, 999, "2026-05-01 10:00:00 debug: the line\n"},
        {LogStyle::UtcTime, LogLevel::Info, 250, "2026-05-01T10:00:00.250Z info the line\n"},
        {LogStyle::UtcTime, LogLevel::Error, 7, "2026-05-01T10:00:00.007Z error the line\n"},
        {LogStyle::UtcTime, LogLevel::Warning, 0, "2026-05-01T10:00:00.000Z warning the line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatLogLine(c.style, c.level, "the line", At(when, c.ms)), c.expected);
    }
    // An unset `TZ` is not the same as an empty one, so it is removed again rather than set to "".
    if (zone) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(LogSink, KeepsEveryLevelInTheFileWhateverTheConsoleLevel) {
    // `mkdtemp` writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lettrix-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    LogSink sink(LogStyle::UtcTime);
    sink.SetConsoleLevel(LogLevel::Error);
    ASSERT_TRUE(sink.OpenFile(folder / "server.log"));
    sink.Write(LogLevel::Debug, "quiet detail");
    sink.Write(LogLevel::Warning, "a warning");
    // Closed before reading, so that buffered lines are in the file; the write that follows must
    // not reach it.
    sink.CloseFile();
    sink.Write(LogLevel::Info, "after closing");
    std::ifstream file(folder / "server.log");
    std::stringstream text;
    text << file.rdbuf();
    // The leading `Z` is the end of the UTC timestamp, which allows a match without knowing the
    // time.
    EXPECT_NE(text.str().find("Z debug quiet detail\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Z warning a warning\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("after closing"), std::string::npos) << text.str();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace LettrixCommon
