// The liveness check: the server answers with its own PACKET_PING.
#include "connector/PacketPingOutput.h"

namespace LettrixGame {

PingRequest PacketPingOutput::Body() const {
    return PingRequest{};
}

std::vector<std::uint8_t> PacketPingOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
