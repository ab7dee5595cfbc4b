// A friendship request to the current opponent: an offer, or the answer to the opponent's.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "engine/SocialRecords.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketInviteFriendOutput : public PacketBaseOutput {
public:
    explicit PacketInviteFriendOutput(FriendInvite::Action value);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_INVITE_FRIEND; }
    // The body exactly as it is sent, with the opponent of the record's current table.
    InviteFriendRequest Body() const;

private:
    FriendInvite::Action value_;
};

}  // namespace LettrixGame
