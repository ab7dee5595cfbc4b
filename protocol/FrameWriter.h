// Builds one frame in a buffer of exactly its final size: the length field of the frame's
// direction, the packet id, then the body fields in network order.
#pragma once
#include "protocol/LB.h"
#include "protocol/PacketTypeID.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace LettrixGame {

// The two directions count the length field differently: a request's leaves itself out
// (2 + body), a server message's counts itself (6 + body).
enum class FrameDirection { Request, ServerMessage };

inline constexpr std::size_t frameHeaderBytes = 6;  // length field and packet id

class FrameWriter {
public:
    FrameWriter(FrameDirection direction, std::int16_t id, std::size_t bodyBytes);

    // The fixed-width writes are inline: a frame is a handful of them, on the hot path of the
    // server's move relay.
    void WriteByte(std::uint8_t value) { *Take(1) = value; }
    void WriteSignedByte(std::int8_t value) { WriteByte(static_cast<std::uint8_t>(value)); }
    void WriteShort(std::int16_t value) { StoreBigEndian(Take(2), static_cast<std::uint16_t>(value)); }
    void WriteInt(std::int32_t value) { StoreBigEndian(Take(4), static_cast<std::uint32_t>(value)); }
    // The one integer the server reads little-endian (the delete-request's account number).
    void WriteIntLittleEndian(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        std::uint8_t* out = Take(4);
        for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    void WriteLong(std::int64_t value) { StoreBigEndian(Take(8), static_cast<std::uint64_t>(value)); }
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // The 16-bit count and the modified UTF-8; throws ProtocolError past 65,535 bytes.
    void WriteString(std::u16string_view text);

    // The finished frame. Asserts that exactly the announced body was written.
    std::vector<std::uint8_t> Finish() &&;

private:
    // Reserves count bytes at the cursor and returns where they start.
    std::uint8_t* Take(std::size_t count) {
        assert(written_ + count <= frame_.size() && "fields written exceed the header's length");
        std::uint8_t* start = frame_.data() + written_;
        written_ += count;
        return start;
    }
    template <typename T>
    static void StoreBigEndian(std::uint8_t* out, T value) {
        const T wire = LB::convertToOutput(value);
        std::memcpy(out, &wire, sizeof(T));
    }

    std::vector<std::uint8_t> frame_;  // sized once, to the announced frame
    std::size_t written_ = 0;
};

}  // namespace LettrixGame
