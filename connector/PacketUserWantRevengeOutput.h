// The answer to a rematch: 5 wants one at the same table, 4 declines.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketUserWantRevengeOutput : public PacketBaseOutput {
public:
    explicit PacketUserWantRevengeOutput(std::uint8_t b);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_USER_WANT_REVENGE; }
    // The body exactly as it is sent.
    UserWantRevengeRequest Body() const;

private:
    std::uint8_t b_;
};

}  // namespace LettrixGame
