// The time already spent in the current move, in milliseconds.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketGetMoveTimeInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_GET_MOVE_TIME; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const GetMoveTimeMessage& message);
};

}  // namespace LettrixGame
