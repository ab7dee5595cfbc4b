// The whole state of a running table, sent when the user rejoins it.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketFullTableInfoInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_FULL_TABLE_INFO; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const FullTableInfoMessage& message);
};

}  // namespace LettrixGame
