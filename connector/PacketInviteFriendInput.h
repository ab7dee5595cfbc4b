// A friendship event: an offer, an answer, or an error.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketInviteFriendInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_INVITE_FRIEND; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const InviteFriendMessage& message);
};

}  // namespace LettrixGame
