// An invitation to play from a friend, or the answer to the user's.
#include "connector/PacketPlayWithFriendInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {
namespace {

std::string ActionName(PlayInvite::Action action) {
    switch (action) {
        case PlayInvite::Action::InGame: return "InGame";
        case PlayInvite::Action::Accept: return "Accept";
        case PlayInvite::Action::Decline: return "Decline";
        case PlayInvite::Action::Request: return "Request";
        case PlayInvite::Action::Offline: return "Offline";
        case PlayInvite::Action::None: return "None";
    }
    return std::to_string(static_cast<int>(action));  // a value the enumeration does not name
}

}  // namespace

void PacketPlayWithFriendInput::get(ByteReader& reader) {
    Apply(DecodeBody<PlayWithFriendMessage>(reader, TextDecoding::Lenient));
}

void PacketPlayWithFriendInput::Apply(const PlayWithFriendMessage& message) {
    ProtocolLog(LogLevel::Info, std::to_string(message.userID));
    ProtocolLog(LogLevel::Info, std::to_string(message.action));
    ProtocolLog(LogLevel::Info, RemoteText(message.userName));
    // An earlier invitation not yet shown wins; this one is dropped.
    if (Lettrix::playInvite) return;
    const auto action = static_cast<PlayInvite::Action>(message.action);
    Lettrix::playInvite = PlayInvite{.userID = message.userID, .userName = message.userName, .action = action};
    ProtocolLog(LogLevel::Info, "Action=" + ActionName(action));
}

}  // namespace LettrixGame
