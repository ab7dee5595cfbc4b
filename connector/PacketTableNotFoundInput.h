// The table search ended without a table.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketTableNotFoundInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_TABLE_NOT_FOUND; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const TableNotFoundMessage& message);
};

}  // namespace LettrixGame
