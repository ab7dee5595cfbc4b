// The answer to a ping: the connection is alive.
#include "connector/PacketPingInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

namespace LettrixGame {

void PacketPingInput::get(ByteReader& reader) {
    Apply(DecodeBody<PingMessage>(reader, TextDecoding::Lenient));
}

void PacketPingInput::Apply(const PingMessage&) {
    Lettrix::pingIsDone = true;
    ProtocolTrace("PingFromServer");
}

}  // namespace LettrixGame
