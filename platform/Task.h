// Frame-stepped tasks: C++20 coroutines that wait for frames, game or real time, conditions,
// other tasks or HTTP replies. A task belongs to the component that started it; destroying the
// component destroys the coroutine where it is suspended.
#pragma once
#include "platform/Time.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace Platform {

// What the scheduler tells a waiting task about the frame it is in.
struct TaskClock {
    std::uint64_t frameCount = 0;
    double gameSeconds = 0;
    double realSeconds = 0;
};

// When a waiting task may go on, as far as its wait tells: in the next frame, at a time of the
// game or the real clock, or whenever a condition holds (looked at in every frame that runs).
// A frame loop at rest uses it to sleep no longer than it must.
struct TaskWake {
    enum class Kind { NextFrame, GameTime, RealTime, Condition };
    Kind kind = Kind::Condition;
    double at = 0;  // seconds of that clock, for GameTime and RealTime
};

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        const TaskClock* clock = nullptr;      // the owner's scheduler clock, inherited by awaited tasks
        std::function<bool()> isReady;         // when set, the task sleeps until it answers true
        TaskWake wake;                         // what isReady waits for
        std::uint64_t suspendedOnFrame = 0;    // a wait never ends in the frame it began
        Handle awaitedTask;                    // the innermost running part when this one awaits another
        std::coroutine_handle<> continuation;  // who awaits this task
        std::exception_ptr failure;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ResumeAwaiter {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle finished) noexcept {
                    const std::coroutine_handle<> next = finished.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ResumeAwaiter{};
        }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsDone() const { return !handle_ || handle_.done(); }

    // Runs the task until its first wait. The scheduler calls this when a component starts it.
    void Begin(const TaskClock& clock);
    // Resumes the innermost waiting part if its wait is over. Returns false once the task has ended.
    bool Step();
    // Set when the task ended by an exception; the scheduler logs it.
    std::exception_ptr Failure() const { return handle_ ? handle_.promise().failure : nullptr; }
    // What the innermost waiting part waits for; nullopt once the task has ended.
    std::optional<TaskWake> NextWake() const;

    // Awaiting another task runs it at once, in the awaiting task's clock, and resumes the
    // awaiting task when it ends. An exception in it comes out of the co_await.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle inner;
            bool await_ready() noexcept { return !inner || inner.done(); }
            std::coroutine_handle<> await_suspend(Handle outer) noexcept {
                inner.promise().clock = outer.promise().clock;
                inner.promise().continuation = outer;
                outer.promise().awaitedTask = inner;
                return inner;
            }
            void await_resume() {
                if (inner && inner.promise().continuation) {
                    Handle outer = Handle::from_address(inner.promise().continuation.address());
                    outer.promise().awaitedTask = {};
                }
                if (inner && inner.promise().failure) std::rethrow_exception(inner.promise().failure);
            }
        };
        return Awaiter{handle_};
    }

private:
    explicit Task(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A wait on the task's own clock; each awaitable below fills in the wake-up condition.
template <typename Derived>
struct TaskWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) {
        Task::promise_type& promise = waiting.promise();
        promise.suspendedOnFrame = promise.clock->frameCount;
        promise.wake = static_cast<Derived*>(this)->Wake(*promise.clock);
        promise.isReady = static_cast<Derived*>(this)->Condition(*promise.clock);
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's task step.
struct NextFrame : TaskWait<NextFrame> {
    std::function<bool()> Condition(const TaskClock&) const {
        return [] { return true; };
    }
    TaskWake Wake(const TaskClock&) const { return {TaskWake::Kind::NextFrame}; }
};

// Resumes once the game clock (scaled, paused with the game) has moved on by `seconds`.
struct WaitForSeconds : TaskWait<WaitForSeconds> {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    std::function<bool()> Condition(const TaskClock& clock) const {
        return [&clock, deadline = clock.gameSeconds + seconds] { return clock.gameSeconds >= deadline; };
    }
    TaskWake Wake(const TaskClock& clock) const { return {TaskWake::Kind::GameTime, clock.gameSeconds + seconds}; }
};

// Resumes once the real clock has moved on by `seconds`, whatever the game clock does.
struct WaitForSecondsRealtime : TaskWait<WaitForSecondsRealtime> {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    std::function<bool()> Condition(const TaskClock& clock) const {
        return [&clock, deadline = clock.realSeconds + seconds] { return clock.realSeconds >= deadline; };
    }
    TaskWake Wake(const TaskClock& clock) const { return {TaskWake::Kind::RealTime, clock.realSeconds + seconds}; }
};

// Resumes in the first later frame in which `predicate` answers true. A predicate that captures
// anything with a destructor (a shared_ptr, a string) goes into a named WaitUntil before the
// co_await: GCC 12 destroys a lambda made inside a co_await expression twice.
struct WaitUntil : TaskWait<WaitUntil> {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    std::function<bool()> Condition(const TaskClock&) { return std::move(predicate); }
    TaskWake Wake(const TaskClock&) const { return {TaskWake::Kind::Condition}; }
};

}  // namespace Platform
