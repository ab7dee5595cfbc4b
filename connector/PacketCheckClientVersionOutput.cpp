// The client's version number, for the server's verdict.
#include "connector/PacketCheckClientVersionOutput.h"

namespace LettrixGame {

PacketCheckClientVersionOutput::PacketCheckClientVersionOutput(std::int32_t version) : version_(version) {}

CheckClientVersionRequest PacketCheckClientVersionOutput::Body() const {
    return CheckClientVersionRequest{.version = version_};
}

std::vector<std::uint8_t> PacketCheckClientVersionOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
