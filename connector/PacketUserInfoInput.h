// The signed-in user's data: the sign-in succeeded.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketUserInfoInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_USER_INFO; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const UserInfoMessage& message);
};

}  // namespace LettrixGame
