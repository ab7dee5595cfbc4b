// The whole state of a running table, sent when the user rejoins it.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketFullTableInfoInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_FULL_TABLE_INFO; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const FullTableInfoMessage& message);
};

}  // namespace LettrixGame
