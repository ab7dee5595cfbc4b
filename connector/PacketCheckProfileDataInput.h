// The server's verdict on sign-in or registration data.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketCheckProfileDataInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_PROFILE_DATA; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const CheckProfileDataMessage& message);
};

}  // namespace LettrixGame
