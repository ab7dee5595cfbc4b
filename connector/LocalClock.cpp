// The system's local time: UTC shifted by the zone's offset at this moment.
#include "connector/LocalClock.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace LettrixGame {
namespace {

LocalDateTime SystemLocalNow() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds east of UTC, summer time included: 12:00 UTC with an offset of 7200
    // gives 14:00. Adding it to the original time point keeps the milliseconds that time_t drops.
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch()) +
                            duration_cast<milliseconds>(std::chrono::seconds(local.tm_gmtoff));
    return LocalDateTime(sinceEpoch);
}

struct ClockHolder {
    std::mutex mutex;
    LocalClockSource source;
};

ClockHolder& Holder() {
    // Built on first use, so the clock can be read or replaced even while other static objects are
    // being set up.
    static ClockHolder holder;
    return holder;
}

}  // namespace

LocalDateTime LocalNow() {
    ClockHolder& holder = Holder();
    std::lock_guard guard(holder.mutex);
    // The source runs with the mutex held, so it must not call LocalNow or SetLocalClock itself:
    // the mutex is not recursive.
    return holder.source ? holder.source() : SystemLocalNow();
}

void SetLocalClock(LocalClockSource source) {
    ClockHolder& holder = Holder();
    std::lock_guard guard(holder.mutex);
    holder.source = std::move(source);
}

}  // namespace LettrixGame
