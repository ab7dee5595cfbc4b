// An invitation to play from a friend, or the answer to the user's.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketPlayWithFriendInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_PLAY_WITH_FRIEND; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const PlayWithFriendMessage& message);
};

}  // namespace LettrixGame
