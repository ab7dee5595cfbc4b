// The move request: one placed letter, the word traced through it, and the table it belongs to.
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketPlayerMoveOutput : public PacketBaseOutput {
public:
    // i, j: the grid cell [x, y] (row from the bottom); a skip is i = j = -1, c = ' ', word "...".
    // cheyHod: 0 the player's own move, 1 a move computed for the server's computer player.
    PacketPlayerMoveOutput(std::int32_t i, std::int32_t j, char16_t c, std::u16string word, std::uint8_t isBot,
                           std::uint8_t cheyHod, std::int32_t tableID);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_MOVE; }
    // The body exactly as it is sent.
    PlayerMoveRequest Body() const;

private:
    std::int32_t i_;
    std::int32_t j_;
    char16_t c_;
    std::u16string word_;
    std::uint8_t isBot_;
    std::uint8_t cheyHod_;
    std::int32_t tableID_;
};

}  // namespace LettrixGame
