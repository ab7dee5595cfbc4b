// Sign-in with the stored account number, name and credential digest.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketAuthByHashOutput : public PacketBaseOutput {
public:
    PacketAuthByHashOutput(std::int32_t userID, std::u16string login, std::u16string passwordHash);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_AUTH_BY_HASH; }
    // The body exactly as it is sent.
    AuthByHashRequest Body() const;

private:
    std::int32_t userID_;
    std::u16string login_;
    std::u16string passwordHash_;
};

}  // namespace LettrixGame
