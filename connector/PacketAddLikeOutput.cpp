// A like for the current opponent.
#include "connector/PacketAddLikeOutput.h"

#include "engine/Lettrix.h"

namespace LettrixGame {

PacketAddLikeOutput::PacketAddLikeOutput(std::int32_t userID) : userID_(userID) {}

AddLikeRequest PacketAddLikeOutput::Body() const {
    // The like goes to the opponent of the current table, whatever the caller names.
    return AddLikeRequest{.userID = Lettrix::opponentID};
}

std::vector<std::uint8_t> PacketAddLikeOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
