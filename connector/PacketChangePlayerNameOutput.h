// A new display name for the user's account.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketChangePlayerNameOutput : public PacketBaseOutput {
public:
    PacketChangePlayerNameOutput(std::int32_t userID, std::u16string login);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_CHANGE_PLAYER_NAME; }
    // The body exactly as it is sent.
    ChangePlayerNameRequest Body() const;

private:
    std::int32_t userID_;
    std::u16string login_;
};

}  // namespace LettrixGame
