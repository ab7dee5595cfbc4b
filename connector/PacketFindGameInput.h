// A table was assigned: the opponent, the board, the bonus cells and who moves first.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketFindGameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_FIND_GAME; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const FindGameMessage& message);
};

}  // namespace LettrixGame
