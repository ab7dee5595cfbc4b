// Rejoining a running table after a lost connection.
#include "connector/PacketTableReconnectOutput.h"

namespace LettrixGame {

PacketTableReconnectOutput::PacketTableReconnectOutput(std::int32_t userID, std::int32_t tableID)
    : userID_(userID), tableID_(tableID) {}

TableReconnectRequest PacketTableReconnectOutput::Body() const {
    return TableReconnectRequest{.userID = userID_, .tableID = tableID_};
}

std::vector<std::uint8_t> PacketTableReconnectOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
