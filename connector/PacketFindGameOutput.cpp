// A request for a table: the board type wanted (the size is always 5).
#include "connector/PacketFindGameOutput.h"

namespace LettrixGame {

PacketFindGameOutput::PacketFindGameOutput(std::uint8_t tableSize, std::uint8_t tableType)
    : tableSize_(tableSize), tableType_(tableType) {}

FindGameRequest PacketFindGameOutput::Body() const {
    return FindGameRequest{.tableSize = 5, .tableType = tableType_};
}

std::vector<std::uint8_t> PacketFindGameOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
