// A friendship request to the current opponent: an offer, or the answer to the opponent's.
#include "connector/PacketInviteFriendOutput.h"

#include "engine/Lettrix.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {
namespace {

// Builds the friendship packet: the constructor stores only the action, Body() pairs it with
// Lettrix::opponentID, and getBytesToSend() traces and encodes the result.
const char* ActionName(FriendInvite::Action action) {
    switch (action) {
        case FriendInvite::Action::Invite: return "Invite";
        case FriendInvite::Action::Accept: return "Accept";
        case FriendInvite::Action::Decline: return "Decline";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

}  // namespace

PacketInviteFriendOutput::PacketInviteFriendOutput(FriendInvite::Action value) : value_(value) {}

InviteFriendRequest PacketInviteFriendOutput::Body() const {
    // The opponent is read on each call, not at construction, so a change of opponentID before
    // sending changes the addressee.
    return InviteFriendRequest{.opponentID = Lettrix::opponentID, .action = static_cast<std::uint8_t>(value_)};
}

std::vector<std::uint8_t> PacketInviteFriendOutput::getBytesToSend() const {
    // One body serves trace and encoding, so the logged ID is the one sent.
    const InviteFriendRequest body = Body();
    ProtocolTrace("OppID" + std::to_string(body.opponentID));
    ProtocolTrace(std::string("Action") + ActionName(value_));
    return EncodeRequest(body);
}

}  // namespace LettrixGame
