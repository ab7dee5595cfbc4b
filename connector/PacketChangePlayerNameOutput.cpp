// A new display name for the user's account.
#include "connector/PacketChangePlayerNameOutput.h"

#include <utility>

namespace LettrixGame {

// The name is taken by value and moved in, so the request owns its text and the caller's string
// may be gone before the bytes are built.
PacketChangePlayerNameOutput::PacketChangePlayerNameOutput(std::int32_t userID, std::u16string login)
    : userID_(userID), login_(std::move(login)) {}

ChangePlayerNameRequest PacketChangePlayerNameOutput::Body() const {
    return ChangePlayerNameRequest{.userID = userID_, .login = login_};
}

std::vector<std::uint8_t> PacketChangePlayerNameOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
