// Registration of an e-mail address and password for the account.
#include "connector/PacketRegByMailOutput.h"

#include <utility>

namespace LettrixGame {

// Carries four registration strings to the wire: the constructor takes them by value and moves
// them in, and Body() fills the request.
PacketRegByMailOutput::PacketRegByMailOutput(std::u16string name, std::u16string mail, std::u16string oldPass,
                                             std::u16string newPass)
    : name_(std::move(name)), mail_(std::move(mail)), oldPass_(std::move(oldPass)), newPass_(std::move(newPass)) {}

RegByMailRequest PacketRegByMailOutput::Body() const {
    // Copied, not moved, so the packet keeps its strings and can be encoded again.
    return RegByMailRequest{.name = name_, .mail = mail_, .oldPass = oldPass_, .newPass = newPass_};
}

std::vector<std::uint8_t> PacketRegByMailOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
