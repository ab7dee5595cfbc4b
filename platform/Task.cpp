// Stepping walks down the chain of awaited tasks to the innermost one, which holds the wait.
#include "platform/Task.h"

namespace Platform {

void Task::Begin(const TaskClock& clock) {
    if (!handle_ || handle_.done()) return;
    handle_.promise().clock = &clock;
    handle_.promise().suspendedOnFrame = clock.frameCount;
    handle_.resume();
}

std::optional<TaskWake> Task::NextWake() const {
    if (!handle_ || handle_.done()) return std::nullopt;
    Handle innermost = handle_;
    while (innermost.promise().awaitedTask) innermost = innermost.promise().awaitedTask;
    // Begun but not yet at its first wait, or a wait already over: the next frame.
    if (!innermost.promise().isReady) return TaskWake{TaskWake::Kind::NextFrame};
    return innermost.promise().wake;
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
