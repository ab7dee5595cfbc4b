// A request for a table: the board type wanted (the size is always 5).
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketFindGameOutput : public PacketBaseOutput {
public:
    PacketFindGameOutput(std::uint8_t tableSize, std::uint8_t tableType);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_FIND_GAME; }
    // The body exactly as it is sent.
    FindGameRequest Body() const;

private:
    [[maybe_unused]] std::uint8_t tableSize_;  // accepted; the server only knows 5 by 5 boards
    std::uint8_t tableType_;
};

}  // namespace LettrixGame
