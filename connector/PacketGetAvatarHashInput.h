// The number under which the next profile picture is to be uploaded.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketGetAvatarHashInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_GET_AVATAR_HASH; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const GetAvatarHashMessage& message);
};

}  // namespace LettrixGame
