// The account was opened on another device.
#pragma once
#include "protocol/MessageBodies.h"
#include "connector/PacketBaseInput.h"

#include <cstdint>

namespace LettrixGame {

class PacketConnectFromOtherDeviceInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CONNECT_FROM_OTHER_DEVICE; }
    // The message's effects, all inside one holding of Lettrix::lock.
    static void Apply(const ConnectFromOtherDeviceMessage& message);
};

}  // namespace LettrixGame
