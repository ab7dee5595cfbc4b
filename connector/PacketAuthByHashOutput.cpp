// Sign-in with the stored account number, name and credential digest.
#include "connector/PacketAuthByHashOutput.h"

#include <utility>

namespace LettrixGame {

PacketAuthByHashOutput::PacketAuthByHashOutput(std::int32_t userID, std::u16string login, std::u16string passwordHash)
    : userID_(userID), login_(std::move(login)), passwordHash_(std::move(passwordHash)) {}

AuthByHashRequest PacketAuthByHashOutput::Body() const {
    return AuthByHashRequest{.passwordHash = passwordHash_, .userID = userID_, .login = login_};
}

std::vector<std::uint8_t> PacketAuthByHashOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
