// The word of the last move was not accepted.
#include "connector/PacketCheckWordInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketCheckWordInput::get(ByteReader& reader) {
    Apply(DecodeBody<CheckWordMessage>(reader, TextDecoding::Lenient));
}

void PacketCheckWordInput::Apply(const CheckWordMessage& message) {
    ProtocolLog(LogLevel::Info, std::to_string(message.reason));
    Lettrix::noWord = true;
}

}  // namespace LettrixGame
