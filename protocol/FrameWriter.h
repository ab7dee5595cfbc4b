// Builds one frame in a buffer of exactly its final size: the length field of the frame's
// direction, the packet id, then the body fields in network order.
#pragma once
#include "protocol/PacketTypeID.h"

#include <cstddef>
#include <cstdint>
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

    void WriteByte(std::uint8_t value);
    void WriteSignedByte(std::int8_t value) { WriteByte(static_cast<std::uint8_t>(value)); }
    void WriteShort(std::int16_t value);
    void WriteInt(std::int32_t value);
    // The one integer the server reads little-endian (the delete-request's account number).
    void WriteIntLittleEndian(std::int32_t value);
    void WriteLong(std::int64_t value);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // The 16-bit count and the modified UTF-8; throws ProtocolError past 65,535 bytes.
    void WriteString(std::u16string_view text);

    // The finished frame. Asserts that exactly the announced body was written.
    std::vector<std::uint8_t> Finish() &&;

private:
    std::vector<std::uint8_t> frame_;
    std::size_t announcedBytes_;
};

}  // namespace LettrixGame
