// Withdrawal of the user's table search.
#include "connector/PacketDeleteRequestOutput.h"

namespace LettrixGame {

PacketDeleteRequestOutput::PacketDeleteRequestOutput(std::int32_t userID) : userID_(userID) {}

DeleteRequestRequest PacketDeleteRequestOutput::Body() const {
    return DeleteRequestRequest{.userID = userID_};
}

// The body is built afresh from userID_, which nothing here changes after construction, so
// repeated calls encode the same field value.
std::vector<std::uint8_t> PacketDeleteRequestOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
