// Removal of a friend from the user's list.
#include "connector/PacketRemoveFriendOutput.h"

#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

PacketRemoveFriendOutput::PacketRemoveFriendOutput(std::int32_t id) : id_(id) {}

RemoveFriendRequest PacketRemoveFriendOutput::Body() const {
    return RemoveFriendRequest{.friendID = id_};
}

std::vector<std::uint8_t> PacketRemoveFriendOutput::getBytesToSend() const {
    ProtocolTrace("Remove " + std::to_string(id_));
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
