// The move request: one placed letter, the word traced through it, and the table it belongs to.
#include "connector/PacketPlayerMoveOutput.h"

#include "engine/Utf.h"
#include "engine/WireRows.h"
#include "protocol/ProtocolLog.h"

#include <string>
#include <utility>

namespace LettrixGame {

PacketPlayerMoveOutput::PacketPlayerMoveOutput(std::int32_t i, std::int32_t j, char16_t c, std::u16string word,
                                               std::uint8_t isBot, std::uint8_t cheyHod, std::int32_t tableID)
    : i_(i), j_(j), c_(c), word_(std::move(word)), isBot_(isBot), cheyHod_(cheyHod), tableID_(tableID) {}

PlayerMoveRequest PacketPlayerMoveOutput::Body() const {
    return PlayerMoveRequest{
        .row = j_ < 0 ? -1 : WireRow(j_),  // the server counts rows from the top, our grids from the bottom
        .column = i_,
        .c = c_,
        .word = word_,
        .isBot = isBot_,
        .cheyHod = cheyHod_,
        .tableID = tableID_,
    };
}

std::vector<std::uint8_t> PacketPlayerMoveOutput::getBytesToSend() const {
    if (ProtocolTraceEnabled()) {
        ProtocolTrace("Sending");
        ProtocolTrace(std::to_string(i_));
        ProtocolTrace(std::to_string(j_));
        ProtocolTrace(Utf16ToUtf8(std::u16string_view(&c_, 1)));
        ProtocolTrace(Utf16ToUtf8(word_));
        ProtocolTrace("TableID = " + std::to_string(tableID_));
    }
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
