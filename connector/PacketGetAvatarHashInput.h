// The number under which the next profile picture is to be uploaded.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketGetAvatarHashInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_GET_AVATAR_HASH; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const GetAvatarHashMessage& message);
};

}  // namespace LettrixGame
