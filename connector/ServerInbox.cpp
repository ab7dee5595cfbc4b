// The bounded queue between the receive worker and the main thread.
#include "connector/ServerInbox.h"

#include "engine/Lettrix.h"

#include <mutex>
#include <utility>

namespace LettrixGame {

// Passes messages through a deque, in at the back and out at the front, holding Lettrix::lock for
// every access.
bool ServerInbox::TryPush(ServerMessage& message) {
    std::lock_guard guard(Lettrix::lock);
    if (messages_.size() >= capacity_) return false;
    messages_.push_back(std::move(message));
    return true;
}

std::optional<ServerMessage> ServerInbox::TakeOldest() {
    // The emptiness test and the removal share one hold of the lock, because front() on an empty
    // deque is undefined.
    std::lock_guard guard(Lettrix::lock);
    if (messages_.empty()) return std::nullopt;
    ServerMessage oldest = std::move(messages_.front());
    messages_.pop_front();
    return oldest;
}

std::size_t ServerInbox::Size() const {
    std::lock_guard guard(Lettrix::lock);
    return messages_.size();
}

}  // namespace LettrixGame
