// The time already spent in the current move, in milliseconds.
#include "connector/PacketGetMoveTimeInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketGetMoveTimeInput::get(ByteReader& reader) {
    Apply(DecodeBody<GetMoveTimeMessage>(reader, TextDecoding::Lenient));
}

void PacketGetMoveTimeInput::Apply(const GetMoveTimeMessage& message) {
    Lettrix::serverTimeCorrect = message.elapsedMs;
    ProtocolLog(LogLevel::Info, "TurnStartedAt" + std::to_string(message.elapsedMs / 1000));
}

}  // namespace LettrixGame
