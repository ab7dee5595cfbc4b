// An offer of friendship to the account with this e-mail address.
#include "connector/PacketAddFriendWithMailOutput.h"

#include "protocol/ProtocolLog.h"

#include <string>
#include <utility>

namespace LettrixGame {

PacketAddFriendWithMailOutput::PacketAddFriendWithMailOutput(std::u16string mail) : mail_(std::move(mail)) {}

AddFriendWithMailRequest PacketAddFriendWithMailOutput::Body() const {
    return AddFriendWithMailRequest{.mail = mail_};
}

std::vector<std::uint8_t> PacketAddFriendWithMailOutput::getBytesToSend() const {
    ProtocolTrace("PacketInviteByMail");
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
