// The game's result for the user.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketEndGameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_END_GAME; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const EndGameMessage& message);
};

}  // namespace LettrixGame
