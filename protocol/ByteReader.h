// Reads the fields of one in-memory frame in network order. Running out of bytes is a
// ProtocolError, so a short body can never be read past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace LettrixGame {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t ReadByte();
    std::int8_t ReadSignedByte();
    std::int16_t ReadShort();
    std::uint16_t ReadUnsignedShort();
    std::int32_t ReadInt();
    // The one little-endian integer of the protocol (the delete-request's account number).
    std::int32_t ReadIntLittleEndian();
    std::int64_t ReadLong();
    // A view of the next count bytes; valid while the frame's bytes are.
    std::span<const std::uint8_t> ReadBytes(std::size_t count);

    std::size_t Remaining() const { return bytes_.size() - position_; }
    std::size_t Position() const { return position_; }

private:
    // Checks that count bytes are left and returns where they start.
    const std::uint8_t* Take(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace LettrixGame
