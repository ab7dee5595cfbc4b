// An invitation to play sent to a friend, or the answer to one.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "engine/SocialRecords.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketPlayWithFriendOutput : public PacketBaseOutput {
public:
    PacketPlayWithFriendOutput(std::int32_t friendID, PlayInvite::Action action, std::uint8_t tableSize,
                               std::uint8_t tableType);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_PLAY_WITH_FRIEND; }
    // The body exactly as it is sent.
    PlayWithFriendRequest Body() const;

private:
    std::int32_t friendID_;
    PlayInvite::Action action_;
    std::uint8_t tableSize_;
    std::uint8_t tableType_;
};

}  // namespace LettrixGame
