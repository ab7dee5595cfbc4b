// The signed-in user's data: the sign-in succeeded.
#include "connector/PacketUserInfoInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

// Decodes the user's data and copies it into the static fields of Lettrix and the current
// UserProfile; get decodes and applies in one step, while Apply takes a message that is already
// decoded, as ApplyServerMessage passes it.
void PacketUserInfoInput::get(ByteReader& reader) {
    Apply(DecodeBody<UserInfoMessage>(reader, TextDecoding::Lenient));
}

void PacketUserInfoInput::Apply(const UserInfoMessage& message) {
    const std::u16string rank = Lettrix::GetRank(message.rankValue);
    ProtocolLog(LogLevel::Info, "userId = " + std::to_string(message.userID));
    ProtocolLog(LogLevel::Info, "playerExp = " + std::to_string(message.exp));
    ProtocolLog(LogLevel::Info, "name = " + RemoteText(message.name));
    // The id is kept in two places, the profile and the record, so a change to one write needs the
    // other.
    UserProfile::getCurrentUser().setUserId(message.userID);
    Lettrix::userID = message.userID;
    Lettrix::userExp = message.exp;
    Lettrix::userName = message.name;
    Lettrix::playerLikes = message.likes;
    Lettrix::playerAvatarStatus = message.avatarStatus;
    ProtocolLog(LogLevel::Info, "Player Avatar Status " + std::to_string(message.avatarStatus));
    Lettrix::playerRank = rank;
    Lettrix::isLoggedIn = true;
    Lettrix::newUserInfo = true;
}

}  // namespace LettrixGame
