// A request for the time already spent in the current move.
#include "connector/PacketGetMoveTimeOutput.h"

#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

PacketGetMoveTimeOutput::PacketGetMoveTimeOutput(std::int32_t tableID) : tableID_(tableID) {}

GetMoveTimeRequest PacketGetMoveTimeOutput::Body() const {
    return GetMoveTimeRequest{.tableID = tableID_};
}

std::vector<std::uint8_t> PacketGetMoveTimeOutput::getBytesToSend() const {
    ProtocolTrace("GetServerTurnTime");
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
