// The base of every request: a request object keeps its field values from construction and
// builds its whole frame, in one buffer of its final size, when asked for the bytes.
#pragma once
#include "protocol/Codec.h"
#include "protocol/FrameWriter.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace LettrixGame {

class PacketBaseOutput {
public:
    virtual ~PacketBaseOutput() = default;

    // The complete frame, ready for one write. Throws ProtocolError when a string field
    // encodes to more than 65,535 bytes; nothing is built then.
    virtual std::vector<std::uint8_t> getBytesToSend() const = 0;
    virtual std::int16_t getPacketID() const = 0;

    // A fresh buffer with the request header for a body of bodyBytes: the length field
    // (2 + body, leaving itself out) and the id.
    FrameWriter prepareByteBuffer(std::size_t bodyBytes) const;
    // The two bytes exchanged (sic: the fixed name of the swap).
    static std::array<std::uint8_t, 2> swithByte(std::array<std::uint8_t, 2> bytes) { return {bytes[1], bytes[0]}; }
    // The string field: the 16-bit count, then the modified UTF-8.
    static std::vector<std::uint8_t> stringToByteArrayWithLength(std::u16string_view text);

protected:
    // The frame of this request's body; every request encodes through its body type, which the
    // server decodes with the same field list.
    template <typename Body>
    std::vector<std::uint8_t> EncodeRequest(const Body& body) const {
        static_assert(Body::direction == FrameDirection::Request);
        assert(Body::id == getPacketID() && "the body belongs to another request");
        FrameWriter frame = prepareByteBuffer(BodyBytes(body));
        WriteBody(body, frame);
        return std::move(frame).Finish();
    }
};

}  // namespace LettrixGame
