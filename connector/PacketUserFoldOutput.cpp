// Surrender of the running game.
#include "connector/PacketUserFoldOutput.h"

#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

// Holds three values fixed at construction and encodes them on demand; getBytesToSend goes through
// Body, so repeated calls encode the same fields.
PacketUserFoldOutput::PacketUserFoldOutput(std::uint8_t isServerBot, std::uint8_t cheyHod, std::int32_t tableID)
    : isServerBot_(isServerBot), cheyHod_(cheyHod), tableID_(tableID) {}

UserFoldRequest PacketUserFoldOutput::Body() const {
    return UserFoldRequest{.isServerBot = isServerBot_, .cheyHod = cheyHod_, .tableID = tableID_};
}

std::vector<std::uint8_t> PacketUserFoldOutput::getBytesToSend() const {
    // The byte promotes to int here, so 1 is traced as a digit and not as a control character.
    ProtocolTrace("IsServerBot" + std::to_string(isServerBot_));
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
