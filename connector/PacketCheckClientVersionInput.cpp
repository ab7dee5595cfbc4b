// The server's verdict on the client version.
#include "connector/PacketCheckClientVersionInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketCheckClientVersionInput::get(ByteReader& reader) {
    Apply(DecodeBody<CheckClientVersionMessage>(reader, TextDecoding::Lenient));
}

void PacketCheckClientVersionInput::Apply(const CheckClientVersionMessage& message) {
    // Zero is the only verdict that accepts the client; 1, -1 or any other value asks for an
    // update. The log line below prints the stored state, not the raw verdict.
    Lettrix::versionInfo = message.verdict == 0 ? VersionInfo::Accepted : VersionInfo::UpdateRequired;
    ProtocolLog(LogLevel::Info, std::to_string(Lettrix::versionInfo));
}

}  // namespace LettrixGame
