// A move made at the table, by the opponent or echoed back to the user as the user's own.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketPlayerMoveInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_MOVE; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const PlayerMoveMessage& message);
};

}  // namespace LettrixGame
