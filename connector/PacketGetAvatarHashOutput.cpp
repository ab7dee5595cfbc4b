// A request for the number under which the next profile picture is uploaded.
#include "connector/PacketGetAvatarHashOutput.h"

namespace LettrixGame {

GetAvatarHashRequest PacketGetAvatarHashOutput::Body() const {
    return GetAvatarHashRequest{};
}

std::vector<std::uint8_t> PacketGetAvatarHashOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
