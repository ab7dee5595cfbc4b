// The effects of one decoded server message on the record and the user's profile, applied on
// the main thread in arrival order: each message's decoder class applies its own, and every
// message ends the wait for an answer.
#pragma once
#include "protocol/Codec.h"

namespace LettrixGame {

void ApplyServerMessage(const ServerMessage& message);

}  // namespace LettrixGame
