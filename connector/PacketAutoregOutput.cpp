// Automatic registration of a new account in the given interface language.
#include "connector/PacketAutoregOutput.h"

#include <utility>

namespace LettrixGame {

PacketAutoregOutput::PacketAutoregOutput(std::u16string lang, std::int32_t partnerID)
    : lang_(std::move(lang)), partnerID_(partnerID) {}

AutoregRequest PacketAutoregOutput::Body() const {
    return AutoregRequest{.clientKind = 3, .lang = lang_};
}

std::vector<std::uint8_t> PacketAutoregOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
