// The word engine's log lines. The app points the sink at its own log; by default lines go to
// standard error.
#pragma once
#include <functional>
#include <string_view>

namespace LettrixGame {

using EngineLogSink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty function silences the engine.
void SetEngineLogSink(EngineLogSink sink);
void EngineLog(std::string_view line);

}  // namespace LettrixGame
