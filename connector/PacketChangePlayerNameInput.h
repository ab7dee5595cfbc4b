// The result of a name change.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketChangePlayerNameInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CHANGE_PLAYER_NAME; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const ChangePlayerNameMessage& message);
};

}  // namespace LettrixGame
