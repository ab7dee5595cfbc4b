// A move made at the table, by the opponent or echoed back to the user as the user's own.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketPlayerMoveInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_MOVE; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const PlayerMoveMessage& message);
};

}  // namespace LettrixGame
