// The opponent declined the rematch.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketNoRepeatGameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_NO_REPEAT_GAME; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const NoRepeatGameMessage& message);
};

}  // namespace LettrixGame
