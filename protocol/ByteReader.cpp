// The end-of-data failure and the little-endian read.
#include "protocol/ByteReader.h"

#include "protocol/ProtocolError.h"

#include <string>

namespace LettrixGame {

// Take calls this before moving the position, so the message describes the reader as the failed
// read found it.
void ByteReader::ThrowEndOfData(std::size_t count) const {
    throw ProtocolError("end of data: " + std::to_string(count) + " bytes needed at offset " +
                        std::to_string(position_) + ", " + std::to_string(Remaining()) + " left");
}

std::int32_t ByteReader::ReadIntLittleEndian() {
    const std::uint8_t* bytes = Take(4);
    // Each byte is widened to unsigned first, so shifting by 24 cannot reach a sign bit. Bytes 01
    // 02 00 00 give 513.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

}  // namespace LettrixGame
