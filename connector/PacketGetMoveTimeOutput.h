// A request for the time already spent in the current move.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketGetMoveTimeOutput : public PacketBaseOutput {
public:
    explicit PacketGetMoveTimeOutput(std::int32_t tableID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_GET_MOVE_TIME; }
    // The body exactly as it is sent.
    GetMoveTimeRequest Body() const;

private:
    std::int32_t tableID_;
};

}  // namespace LettrixGame
