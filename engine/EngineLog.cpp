// A single replaceable sink: the engine has no logger of its own to depend on.
#include "engine/EngineLog.h"

#include <cstdio>
#include <utility>

namespace LettrixGame {
namespace {

EngineLogSink& Sink() {
    static EngineLogSink sink = [](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
    return sink;
}

}  // namespace

void SetEngineLogSink(EngineLogSink sink) {
    Sink() = std::move(sink);
}

void EngineLog(std::string_view line) {
    if (const EngineLogSink& sink = Sink()) sink(line);
}

}  // namespace LettrixGame
