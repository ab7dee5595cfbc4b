// A request for the whole friends list.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketFriendsGetOutput : public PacketBaseOutput {
public:
    PacketFriendsGetOutput() = default;

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_FRIENDS_GET; }
    // The body exactly as it is sent.
    FriendsGetRequest Body() const;
};

}  // namespace LettrixGame
