// Counting events in a sliding window, per key: sign-in failures per address, offers per
// account and the like. Old keys are dropped by Prune so a flood of keys cannot grow it for ever.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace LettrixServer {

template <typename Key>
class WindowCounter {
public:
    using Clock = std::chrono::steady_clock;

    WindowCounter(std::size_t limit, Clock::duration window) : limit_(limit), window_(window) {}

    // True when fewer than limit events happened for key within the window.
    bool IsBelowLimit(const Key& key, Clock::time_point now) {
        auto found = events_.find(key);
        if (found == events_.end()) return limit_ > 0;
        Expire(found->second, now);
        return found->second.size() < limit_;
    }
    void Add(const Key& key, Clock::time_point now) {
        auto& times = events_[key];
        Expire(times, now);
        times.push_back(now);
    }
    // Counts the event when below the limit; false (and nothing counted) otherwise.
    bool TryAdd(const Key& key, Clock::time_point now) {
        if (!IsBelowLimit(key, now)) return false;
        Add(key, now);
        return true;
    }
    void Prune(Clock::time_point now) {
        for (auto it = events_.begin(); it != events_.end();) {
            Expire(it->second, now);
            it = it->second.empty() ? events_.erase(it) : std::next(it);
        }
    }

private:
    void Expire(std::deque<Clock::time_point>& times, Clock::time_point now) const {
        while (!times.empty() && now - times.front() >= window_) times.pop_front();
    }

    std::size_t limit_;
    Clock::duration window_;
    std::unordered_map<Key, std::deque<Clock::time_point>> events_;
};

}  // namespace LettrixServer
