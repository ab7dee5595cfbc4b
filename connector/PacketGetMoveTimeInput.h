// The time already spent in the current move, in milliseconds.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketGetMoveTimeInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_GET_MOVE_TIME; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const GetMoveTimeMessage& message);
};

}  // namespace LettrixGame
