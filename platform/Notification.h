// A notification listeners subscribe to and may leave; a listener may leave while it is told.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

namespace Platform {

template <typename... Args>
class Notification {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Subscribe(Listener listener) {
        listeners_.emplace(++lastId_, std::move(listener));
        return lastId_;
    }
    void Unsubscribe(Id id) { listeners_.erase(id); }
    void Clear() { listeners_.clear(); }
    bool HasListeners() const { return !listeners_.empty(); }

    void Raise(Args... args) {
        // A copy: a listener that unsubscribes (itself or others) does not disturb the round.
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners) {
            if (listeners_.count(id) != 0) listener(args...);
        }
    }

private:
    std::map<Id, Listener> listeners_;
    Id lastId_ = 0;
};

}  // namespace Platform
