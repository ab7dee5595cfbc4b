// The user's own like count, or a like refused as a repeat.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketAddLikeInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_ADD_LIKE; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const AddLikeMessage& message);
};

}  // namespace LettrixGame
