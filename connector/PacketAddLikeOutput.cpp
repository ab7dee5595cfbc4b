// A like for the current opponent.
#include "connector/PacketAddLikeOutput.h"

#include "engine/Lettrix.h"

#include <mutex>

namespace LettrixGame {

PacketAddLikeOutput::PacketAddLikeOutput(std::int32_t userID) : userID_(userID) {}

AddLikeRequest PacketAddLikeOutput::Body() const {
    // The receive worker writes opponentID when a table is assigned.
    std::lock_guard guard(Lettrix::lock);
    return AddLikeRequest{.userID = Lettrix::opponentID};
}

std::vector<std::uint8_t> PacketAddLikeOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
