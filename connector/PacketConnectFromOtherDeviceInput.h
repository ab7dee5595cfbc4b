// The account was opened on another device.
#pragma once
#include "connector/PacketBaseInput.h"
#include "protocol/MessageBodies.h"

#include <cstdint>

namespace LettrixGame {

class PacketConnectFromOtherDeviceInput : public PacketBaseInput {
public:
    void get(ByteReader& reader) override;
    std::int16_t getPacketID() const override { return PACKET_CONNECT_FROM_OTHER_DEVICE; }
    // The message's effects, applied on the main thread, which alone writes the record.
    static void Apply(const ConnectFromOtherDeviceMessage& message);
};

}  // namespace LettrixGame
