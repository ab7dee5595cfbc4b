// The word of the last move was not accepted.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketCheckWordInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_WORD; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const CheckWordMessage& message);
};

}  // namespace LettrixGame
