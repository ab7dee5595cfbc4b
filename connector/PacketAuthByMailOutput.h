// Sign-in with e-mail and password (sent under PACKET_AUTH_BY_PASS).
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketAuthByMailOutput : public PacketBaseOutput {
public:
    PacketAuthByMailOutput(std::u16string mail, std::u16string password, std::int32_t profileType);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_AUTH_BY_PASS; }
    // The body exactly as it is sent.
    AuthByMailRequest Body() const;

private:
    std::u16string mail_;
    std::u16string password_;
    std::int32_t profileType_;
};

}  // namespace LettrixGame
