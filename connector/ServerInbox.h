// The hand-over of decoded server messages from the receive worker to the main thread: a
// bounded queue in arrival order. Lettrix::lock guards it, and nothing else: the main thread
// applies each message's effects itself, so it alone writes the record.
#pragma once
#include "protocol/Codec.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace LettrixGame {

class ServerInbox {
public:
    static constexpr std::size_t defaultCapacity = 64;

    explicit ServerInbox(std::size_t capacity = defaultCapacity) : capacity_(capacity) {}

    // The worker's side: false (and the message left with the caller) while the inbox is full,
    // so a main thread that falls behind slows the reading instead of growing the queue.
    bool TryPush(ServerMessage& message);
    // The main thread's side: the oldest message, if any.
    std::optional<ServerMessage> TakeOldest();
    std::size_t Size() const;

private:
    std::deque<ServerMessage> messages_;
    std::size_t capacity_;
};

}  // namespace LettrixGame
