// An offer of friendship to the account with this e-mail address.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketAddFriendWithMailOutput : public PacketBaseOutput {
public:
    explicit PacketAddFriendWithMailOutput(std::u16string mail);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_ADD_FRIEND_WITH_MAIL; }
    // The body exactly as it is sent.
    AddFriendWithMailRequest Body() const;

private:
    std::u16string mail_;
};

}  // namespace LettrixGame
