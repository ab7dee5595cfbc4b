// A dictionary question about one word (reserved: no flow sends it).
#pragma once
#include "connector/PacketBaseOutput.h"
#include "protocol/RequestBodies.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

class PacketCheckWordOutput : public PacketBaseOutput {
public:
    explicit PacketCheckWordOutput(std::u16string wrd);

    std::vector<std::uint8_t> getBytesToSend() const override;
    std::int16_t getPacketID() const override { return PACKET_CHECK_WORD; }
    // The body exactly as it is sent.
    CheckWordRequest Body() const;

private:
    std::u16string wrd_;
};

}  // namespace LettrixGame
