// The local date and time that stamps the start of an online move. Tests replace the source.
#pragma once
#include "engine/Lettrix.h"

#include <functional>

namespace LettrixGame {

using LocalClockSource = std::function<LocalDateTime()>;

LocalDateTime LocalNow();
// An empty function restores the system's local clock.
void SetLocalClock(LocalClockSource source);

}  // namespace LettrixGame
