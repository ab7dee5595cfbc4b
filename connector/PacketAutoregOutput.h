// Automatic registration of a new account in the given interface language.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketAutoregOutput : public PacketBaseOutput {
public:
    PacketAutoregOutput(std::u16string lang, std::int32_t partnerID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_AUTOREG; }
    // The body exactly as it is sent.
    AutoregRequest Body() const;

private:
    std::u16string lang_;
    [[maybe_unused]] std::int32_t partnerID_;  // accepted and not sent
};

}  // namespace LettrixGame
