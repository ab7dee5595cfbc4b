// The server deleted the table.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketDeleteTableInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_DELETE_TABLE; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const DeleteTableMessage& message);
};

}  // namespace LettrixGame
