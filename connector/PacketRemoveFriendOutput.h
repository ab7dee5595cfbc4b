// Removal of a friend from the user's list.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketRemoveFriendOutput : public PacketBaseOutput {
public:
    explicit PacketRemoveFriendOutput(std::int32_t id);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_REMOVE_FRIEND; }
    // The body exactly as it is sent.
    RemoveFriendRequest Body() const;

private:
    std::int32_t id_;
};

}  // namespace LettrixGame
