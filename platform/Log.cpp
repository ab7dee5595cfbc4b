/*
 * Forwards the static Log calls to a single sink shared by the whole process, so callers need no
 * log object.
 */
#include "platform/Log.h"

namespace Platform {
namespace {

// Built on the first call, so logging from another static object's constructor still finds a ready
// sink.
LettrixCommon::LogSink& AppLog() {
    static LettrixCommon::LogSink sink(LettrixCommon::LogStyle::LocalTime);
    return sink;
}

}  // namespace

bool Log::OpenFile(const std::filesystem::path& path) {
    return AppLog().OpenFile(path);
}

void Log::SetFileLimit(std::uintmax_t bytes, int oldFiles) {
    AppLog().SetFileLimit(bytes, oldFiles);
}

void Log::CloseFile() {
    AppLog().CloseFile();
}

void Log::SetConsoleLevel(LogLevel level) {
    AppLog().SetConsoleLevel(level);
}

void Log::Write(LogLevel level, std::string_view line) {
    AppLog().Write(level, line);
}

}  // namespace Platform
