// A word proposed for the dictionary (reserved: no flow sends it).
#include "connector/PacketAddNewWordOutput.h"

#include <utility>

namespace LettrixGame {

PacketAddNewWordOutput::PacketAddNewWordOutput(std::u16string word) : word_(std::move(word)) {}

AddNewWordRequest PacketAddNewWordOutput::Body() const {
    return AddNewWordRequest{.word = word_};
}

std::vector<std::uint8_t> PacketAddNewWordOutput::getBytesToSend() const {
    return EncodeRequest(Body());
}

}  // namespace LettrixGame
