// A new account was created: its number, credential digest and name.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketAutoregInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_AUTOREG; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const AutoregMessage& message);
};

}  // namespace LettrixGame
