// The table search ended without a table.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketTableNotFoundInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_TABLE_NOT_FOUND; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const TableNotFoundMessage& message);
};

}  // namespace LettrixGame
