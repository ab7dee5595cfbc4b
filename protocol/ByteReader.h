// Reads the fields of one in-memory frame in network order. Running out of bytes is a
// ProtocolError, so a short body can never be read past its end.
#pragma once
#include "protocol/LB.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace LettrixGame {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Inline: a frame is a handful of these, on the hot path of both ends.
    std::uint8_t ReadByte() { return *Take(1); }
    std::int8_t ReadSignedByte() { return static_cast<std::int8_t>(*Take(1)); }
    std::int16_t ReadShort() { return static_cast<std::int16_t>(ReadBigEndian<std::uint16_t>(Take(2))); }
    std::uint16_t ReadUnsignedShort() { return ReadBigEndian<std::uint16_t>(Take(2)); }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadBigEndian<std::uint32_t>(Take(4))); }
    // The one little-endian integer of the protocol (the delete-request's account number).
    std::int32_t ReadIntLittleEndian();
    std::int64_t ReadLong() { return static_cast<std::int64_t>(ReadBigEndian<std::uint64_t>(Take(8))); }
    // A view of the next count bytes; valid while the frame's bytes are.
    std::span<const std::uint8_t> ReadBytes(std::size_t count) { return {Take(count), count}; }

    std::size_t Remaining() const { return bytes_.size() - position_; }
    std::size_t Position() const { return position_; }

private:
    // Checks that count bytes are left and returns where they start.
    const std::uint8_t* Take(std::size_t count) {
        if (count > Remaining()) ThrowEndOfData(count);
        const std::uint8_t* start = bytes_.data() + position_;
        position_ += count;
        return start;
    }
    [[noreturn]] void ThrowEndOfData(std::size_t count) const;
    // The wire bytes are copied as they are and turned into host order by LB.
    template <typename T>
    static T ReadBigEndian(const std::uint8_t* bytes) {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return LB::convertToInput(value);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace LettrixGame
