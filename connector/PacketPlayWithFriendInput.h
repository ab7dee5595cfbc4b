// An invitation to play from a friend, or the answer to the user's.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketPlayWithFriendInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_PLAY_WITH_FRIEND; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const PlayWithFriendMessage& message);
};

}  // namespace LettrixGame
