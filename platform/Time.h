// Injectable time: a real clock (or a fake one for tests), the local date-time and the frame's clocks.
#pragma once
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

namespace Platform {

using Seconds = std::chrono::duration<double>;

// Where real time comes from. The frame loop asks it once a frame; nothing else reads the OS clock.
class RealClock {
public:
    virtual ~RealClock() = default;
    virtual Seconds Now() const = 0;
};

class SystemClock final : public RealClock {
public:
    Seconds Now() const override { return std::chrono::steady_clock::now() - start_; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A clock that moves only when told; headless runs advance it by one frame's length a frame.
class FakeClock final : public RealClock {
public:
    Seconds Now() const override { return now_; }
    void Advance(Seconds by) { now_ += by; }

private:
    Seconds now_{0};
};

// The local calendar date and time; tests pin it.
using LocalDateTimeSource = std::function<std::tm()>;
std::tm SystemLocalDateTime();

// The clocks a frame sees. Game time is scaled and may be paused; real time is neither.
struct FrameTime {
    std::uint64_t frameCount = 0;  // frames completed before this one
    double gameSeconds = 0;        // game clock at the start of this frame
    double deltaSeconds = 0;       // game time this frame advanced by (0 while paused)
    double realSeconds = 0;        // real clock at the start of this frame
    double realDeltaSeconds = 0;
    double timeScale = 1.0;
    bool isPaused = false;
};

}  // namespace Platform
