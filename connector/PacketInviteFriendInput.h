// A friendship event: an offer, an answer, or an error.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketInviteFriendInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_INVITE_FRIEND; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const InviteFriendMessage& message);
};

}  // namespace LettrixGame
