// An invitation to play sent to a friend, or the answer to one.
#include "connector/PacketPlayWithFriendOutput.h"

namespace LettrixGame {

// Holds one play invitation or reply until it is sent: the constructor fixes all four values,
// Body() copies them into a request, and getBytesToSend() encodes that request.
PacketPlayWithFriendOutput::PacketPlayWithFriendOutput(std::int32_t friendID, PlayInvite::Action action,
                                                       std::uint8_t tableSize, std::uint8_t tableType)
    : friendID_(friendID), action_(action), tableSize_(tableSize), tableType_(tableType) {}

PlayWithFriendRequest PacketPlayWithFriendOutput::Body() const {
    // The action travels as its numeric value in one byte, like the table size and type.
    return PlayWithFriendRequest{.friendID = friendID_,
                                 .action = static_cast<std::uint8_t>(action_),
                                 .tableSize = tableSize_,
                                 .tableType = tableType_};
}

std::vector<std::uint8_t> PacketPlayWithFriendOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
