// Withdrawal of the user's table search.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketDeleteRequestOutput : public PacketBaseOutput {
public:
    explicit PacketDeleteRequestOutput(std::int32_t userID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_DELETE_REQUEST; }
    // The body exactly as it is sent.
    DeleteRequestRequest Body() const;

private:
    std::int32_t userID_;
};

}  // namespace LettrixGame
