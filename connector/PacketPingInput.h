// The answer to a ping: the connection is alive.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketPingInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_PING; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const PingMessage& message);
};

}  // namespace LettrixGame
