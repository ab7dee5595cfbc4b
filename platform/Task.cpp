// Stepping walks down the chain of awaited tasks to the innermost one, which holds the wait.
#include "platform/Task.h"

namespace Platform {

void Task::Begin(const TaskClock& clock) {
    if (!handle_ || handle_.done()) return;
    handle_.promise().clock = &clock;
    handle_.promise().suspendedOnFrame = clock.frameCount;
    handle_.resume();
}

bool Task::Step() {
    if (!handle_ || handle_.done()) return false;
    Handle innermost = handle_;
    while (innermost.promise().awaitedTask) innermost = innermost.promise().awaitedTask;
    promise_type& promise = innermost.promise();
    if (promise.clock->frameCount <= promise.suspendedOnFrame) return true;
    if (promise.isReady && !promise.isReady()) return true;
    promise.isReady = nullptr;
    innermost.resume();
    return !handle_.done();
}

}  // namespace Platform
