// The whole friends list.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketFriendsGetInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_FRIENDS_GET; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const FriendsGetMessage& message);
};

}  // namespace LettrixGame
