// The answer to a ping: the connection is alive.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketPingInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_PING; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const PingMessage& message);
};

}  // namespace LettrixGame
