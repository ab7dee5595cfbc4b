// The opponent declined the rematch.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketNoRepeatGameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_NO_REPEAT_GAME; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const NoRepeatGameMessage& message);
};

}  // namespace LettrixGame
