// The server's verdict on sign-in or registration data.
#include "connector/PacketCheckProfileDataInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketCheckProfileDataInput::get(ByteReader& reader) {
    Apply(DecodeBody<CheckProfileDataMessage>(reader, TextDecoding::Lenient));
}

void PacketCheckProfileDataInput::Apply(const CheckProfileDataMessage& message) {
    ProtocolTrace("Packet CheckProfileData start");
    ProtocolLog(LogLevel::Info, "CheckResult" + std::to_string(message.result));
    if (message.result == 1) return;
    // isLoggedIn ends the sign-in flow's wait; it then sees the rejection.
    Lettrix::inCorrectProfile = true;
    Lettrix::isLoggedIn = true;
    Lettrix::regFail = true;
}

}  // namespace LettrixGame
