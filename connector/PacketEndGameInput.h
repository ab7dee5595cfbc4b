// The game's result for the user.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketEndGameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_END_GAME; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const EndGameMessage& message);
};

}  // namespace LettrixGame
