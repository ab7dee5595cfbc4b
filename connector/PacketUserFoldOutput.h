// Surrender of the running game.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketUserFoldOutput : public PacketBaseOutput {
public:
    PacketUserFoldOutput(std::uint8_t isServerBot, std::uint8_t cheyHod, std::int32_t tableID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_USER_FOLD; }
    // The body exactly as it is sent.
    UserFoldRequest Body() const;

private:
    std::uint8_t isServerBot_;
    std::uint8_t cheyHod_;
    std::int32_t tableID_;
};

}  // namespace LettrixGame
