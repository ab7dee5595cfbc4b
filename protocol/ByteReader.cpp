// Big-endian field reads over a bounded byte span.
#include "protocol/ByteReader.h"

#include "protocol/LB.h"
#include "protocol/ProtocolError.h"

#include <cstring>
#include <string>

namespace LettrixGame {
namespace {

// The wire bytes are copied as they are and turned into host order by LB.
template <typename T>
T ReadBigEndian(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return LB::convertToInput(value);
}

}  // namespace

const std::uint8_t* ByteReader::Take(std::size_t count) {
    if (count > Remaining()) {
        throw ProtocolError("end of data: " + std::to_string(count) + " bytes needed at offset " +
                            std::to_string(position_) + ", " + std::to_string(Remaining()) + " left");
    }
    const std::uint8_t* start = bytes_.data() + position_;
    position_ += count;
    return start;
}

std::uint8_t ByteReader::ReadByte() { return *Take(1); }

std::int8_t ByteReader::ReadSignedByte() { return static_cast<std::int8_t>(*Take(1)); }

std::int16_t ByteReader::ReadShort() { return static_cast<std::int16_t>(ReadBigEndian<std::uint16_t>(Take(2))); }

std::uint16_t ByteReader::ReadUnsignedShort() { return ReadBigEndian<std::uint16_t>(Take(2)); }

std::int32_t ByteReader::ReadInt() { return static_cast<std::int32_t>(ReadBigEndian<std::uint32_t>(Take(4))); }

std::int32_t ByteReader::ReadIntLittleEndian() {
    const std::uint8_t* bytes = Take(4);
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

std::int64_t ByteReader::ReadLong() { return static_cast<std::int64_t>(ReadBigEndian<std::uint64_t>(Take(8))); }

std::span<const std::uint8_t> ByteReader::ReadBytes(std::size_t count) { return {Take(count), count}; }

}  // namespace LettrixGame
