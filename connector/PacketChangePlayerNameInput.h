// The result of a name change.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketChangePlayerNameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHANGE_PLAYER_NAME; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const ChangePlayerNameMessage& message);
};

}  // namespace LettrixGame
