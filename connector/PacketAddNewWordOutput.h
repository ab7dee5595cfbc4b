// A word proposed for the dictionary (reserved: no flow sends it).
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketAddNewWordOutput : public PacketBaseOutput {
public:
    explicit PacketAddNewWordOutput(std::u16string word);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_ADD_NEW_WORD; }
    // The body exactly as it is sent.
    AddNewWordRequest Body() const;

private:
    std::u16string word_;
};

}  // namespace LettrixGame
