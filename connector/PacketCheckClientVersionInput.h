// The server's verdict on the client version.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketCheckClientVersionInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_CLIENT_VERSION; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const CheckClientVersionMessage& message);
};

}  // namespace LettrixGame
