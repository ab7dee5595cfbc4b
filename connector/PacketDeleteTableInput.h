// The server deleted the table.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketDeleteTableInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_DELETE_TABLE; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const DeleteTableMessage& message);
};

}  // namespace LettrixGame
