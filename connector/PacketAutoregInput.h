// A new account was created: its number, credential digest and name.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketAutoregInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_AUTOREG; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const AutoregMessage& message);
};

}  // namespace LettrixGame
