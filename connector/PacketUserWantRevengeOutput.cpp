// The answer to a rematch: 5 wants one at the same table, 4 declines.
#include "connector/PacketUserWantRevengeOutput.h"

namespace LettrixGame {

PacketUserWantRevengeOutput::PacketUserWantRevengeOutput(std::uint8_t b) : b_(b) {}

UserWantRevengeRequest PacketUserWantRevengeOutput::Body() const {
    return UserWantRevengeRequest{.answer = b_};
}

std::vector<std::uint8_t> PacketUserWantRevengeOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
