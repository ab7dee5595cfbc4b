// The whole friends list.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketFriendsGetInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_FRIENDS_GET; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const FriendsGetMessage& message);
};

}  // namespace LettrixGame
