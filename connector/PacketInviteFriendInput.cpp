// A friendship event: an offer, an answer, or an error.
#include "connector/PacketInviteFriendInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketInviteFriendInput::get(ByteReader& reader) {
    Apply(DecodeBody<InviteFriendMessage>(reader, TextDecoding::Lenient));
}

void PacketInviteFriendInput::Apply(const InviteFriendMessage& message) {
    if (message.friendFlag == 1) Lettrix::opponentIsFriend = true;
    if (message.friendFlag == 0) Lettrix::opponentIsFriend = false;
    // An earlier event not yet shown wins; this one is dropped.
    if (Lettrix::friendInvite) return;
    Lettrix::friendInvite = FriendInvite{
        .userID = message.userID,
        .userName = message.userName,
        .status = static_cast<FriendInvite::Status>(message.status),
    };
    ProtocolLog(LogLevel::Info, std::to_string(message.userID));
}

}  // namespace LettrixGame
