// A request for the number under which the next profile picture is uploaded.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketGetAvatarHashOutput : public PacketBaseOutput {
public:
    PacketGetAvatarHashOutput() = default;

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_GET_AVATAR_HASH; }
    // The body exactly as it is sent.
    GetAvatarHashRequest Body() const;
};

}  // namespace LettrixGame
