// A like for the current opponent.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <vector>

namespace LettrixGame {

class PacketAddLikeOutput : public PacketBaseOutput {
public:
    // userID is kept but not sent: the frame carries Lettrix::opponentID as it is when the
    // frame is built (every sender passes that same value).
    explicit PacketAddLikeOutput(std::int32_t userID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_ADD_LIKE; }
    // The body exactly as it is sent, with the opponent of the record's current table.
    AddLikeRequest Body() const;

private:
    [[maybe_unused]] std::int32_t userID_;  // kept for the record; the frame sends opponentID
};

}  // namespace LettrixGame
