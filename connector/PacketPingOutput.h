// The liveness check: the server answers with its own PACKET_PING.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketPingOutput : public PacketBaseOutput {
public:
    PacketPingOutput() = default;

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_PING; }
    // The body exactly as it is sent.
    PingRequest Body() const;
};

}  // namespace LettrixGame
