// The result of a name change.
#include "connector/PacketChangePlayerNameInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <optional>
#include <string>

namespace LettrixGame {

void PacketChangePlayerNameInput::get(ByteReader& reader) {
    Apply(DecodeBody<ChangePlayerNameMessage>(reader, TextDecoding::Lenient));
}

void PacketChangePlayerNameInput::Apply(const ChangePlayerNameMessage& message) {
    ProtocolTrace("Packet ChangePlayerName start");
    // Only a result of 1 touches the profile, and it hands setLogin an empty optional rather than
    // a name. With any other result, such as 0, this method just logs the number.
    if (message.result == 1) UserProfile::getCurrentUser().setLogin(std::nullopt);
    ProtocolLog(LogLevel::Info, " = " + std::to_string(message.result));
}

}  // namespace LettrixGame
