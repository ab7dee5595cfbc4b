// A request for the whole friends list.
#include "connector/PacketFriendsGetOutput.h"

namespace LettrixGame {

FriendsGetRequest PacketFriendsGetOutput::Body() const {
    return FriendsGetRequest{};
}

std::vector<std::uint8_t> PacketFriendsGetOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
