// Sign-in with e-mail and password (sent under PACKET_AUTH_BY_PASS).
#include "connector/PacketAuthByMailOutput.h"

#include <utility>

namespace LettrixGame {

PacketAuthByMailOutput::PacketAuthByMailOutput(std::u16string mail, std::u16string password, std::int32_t profileType)
    : mail_(std::move(mail)), password_(std::move(password)), profileType_(profileType) {}

AuthByMailRequest PacketAuthByMailOutput::Body() const {
    // Only the low byte of the profile type is sent: 3 stays 3, 257 becomes 1 and -1 becomes 255.
    return AuthByMailRequest{
        .mail = mail_, .password = password_, .profileType = static_cast<std::uint8_t>(profileType_ & 0xFF)};
}

std::vector<std::uint8_t> PacketAuthByMailOutput::getBytesToSend() const {
    // Encodes what Body returns, so the two cannot drift apart.
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
