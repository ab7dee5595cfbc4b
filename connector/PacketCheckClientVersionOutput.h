// The client's version number, for the server's verdict.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketCheckClientVersionOutput : public PacketBaseOutput {
public:
    explicit PacketCheckClientVersionOutput(std::int32_t version);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_CLIENT_VERSION; }
    // The body exactly as it is sent.
    CheckClientVersionRequest Body() const;

private:
    std::int32_t version_;
};

}  // namespace LettrixGame
