// The server's verdict on the client version.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketCheckClientVersionInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_CLIENT_VERSION; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const CheckClientVersionMessage& message);
};

}  // namespace LettrixGame
