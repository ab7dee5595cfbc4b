// Rejoining a running table after a lost connection.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketTableReconnectOutput : public PacketBaseOutput {
public:
    PacketTableReconnectOutput(std::int32_t userID, std::int32_t tableID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_TABLE_RECONNECT; }
    // The body exactly as it is sent.
    TableReconnectRequest Body() const;

private:
    std::int32_t userID_;
    std::int32_t tableID_;
};

}  // namespace LettrixGame
