// The request header and the string field.
#include "connector/PacketBaseOutput.h"

#include "protocol/ModifiedUtf8.h"

namespace LettrixGame {

FrameWriter PacketBaseOutput::prepareByteBuffer(std::size_t bodyBytes) const {
    return FrameWriter(FrameDirection::Request, getPacketID(), bodyBytes);
}

std::vector<std::uint8_t> PacketBaseOutput::stringToByteArrayWithLength(std::u16string_view text) {
    std::vector<std::uint8_t> encoded;
    // Room for the two count bytes and the text, so appending need not grow the buffer: "abc"
    // reserves 2 + 3 = 5 bytes.
    encoded.reserve(2 + ModifiedUtf8Size(text));
    AppendModifiedUtf8WithCount(text, encoded);
    return encoded;
}

}  // namespace LettrixGame
