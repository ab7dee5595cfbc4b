// Registration of an e-mail address and password for the account.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketRegByMailOutput : public PacketBaseOutput {
public:
    PacketRegByMailOutput(std::u16string name, std::u16string mail, std::u16string oldPass, std::u16string newPass);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_REG_BY_MAIL; }
    // The body exactly as it is sent.
    RegByMailRequest Body() const;

private:
    std::u16string name_;
    std::u16string mail_;
    std::u16string oldPass_;
    std::u16string newPass_;
};

}  // namespace LettrixGame
