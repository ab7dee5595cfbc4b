// A new account was created: its number, credential digest and name.
#include "connector/PacketAutoregInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/HexBin.h"
#include "protocol/ProtocolLog.h"

#include <span>
#include <string>

namespace LettrixGame {

void PacketAutoregInput::get(ByteReader& reader) {
    // Only decodes; all effects are in Apply, which also works on a message decoded elsewhere.
    Apply(DecodeBody<AutoregMessage>(reader, TextDecoding::Lenient));
}

void PacketAutoregInput::Apply(const AutoregMessage& message) {
    // The digest bytes become hex text once, and this same text goes to both the profile and
    // Lettrix.
    const std::u16string hash = HexBin::encode(std::span<const std::uint8_t>(message.passwordHash));
    UserProfile& profile = UserProfile::getCurrentUser();
    ProtocolTrace("Packet autoreg start");
    ProtocolLog(LogLevel::Info, "User id = " + std::to_string(message.userID));
    profile.setUserId(message.userID);
    ProtocolTrace("length = " + std::to_string(message.passwordHash.size()));
    profile.setPasswordHash(hash);  // the digest itself is never logged
    profile.setLogin(message.login);
    // The name comes from the server, so the log gets it through RemoteText, while the stored name
    // stays as received.
    ProtocolLog(LogLevel::Info, RemoteText(message.login));
    ProtocolTrace("User_id = " + std::to_string(message.userID));
    // The profile and these fields hold the same three values; a change to one set must be made to
    // the other.
    Lettrix::userID = message.userID;
    Lettrix::passwordHash = hash;
    Lettrix::userName = message.login;
}

}  // namespace LettrixGame
