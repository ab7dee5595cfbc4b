/*
 * Shifts a turn queue forward by one move, leaving moves behind a gap where they are.
 */
#include "client/TurnQueue.h"

namespace LettrixClient {

void RemoveFront(LettrixGame::TurnQueue& queue) {
    queue[0].reset();
    for (std::size_t k = 0; k + 1 < queue.size() && queue[k + 1].has_value(); ++k) {
        queue[k] = std::move(queue[k + 1]);
        queue[k + 1].reset();
    }
}

}  // namespace LettrixClient
