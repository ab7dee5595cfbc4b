// Taking moves from the shared record's turn queues: slot 0 is the next move, the rest move up.
#pragma once
#include "engine/Lettrix.h"

namespace LettrixClient {

// Empties slot 0 and moves every following move one slot up, stopping at the first empty slot
// or at the last slot.
void RemoveFront(LettrixGame::TurnQueue& queue);

}  // namespace LettrixClient
