// A dictionary question about one word (reserved: no flow sends it).
#include "connector/PacketCheckWordOutput.h"

#include <utility>

namespace LettrixGame {

PacketCheckWordOutput::PacketCheckWordOutput(std::u16string wrd) : wrd_(std::move(wrd)) {}

CheckWordRequest PacketCheckWordOutput::Body() const {
    return CheckWordRequest{.wrd = wrd_};
}

std::vector<std::uint8_t> PacketCheckWordOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
