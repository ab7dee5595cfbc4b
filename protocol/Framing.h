// Cutting a byte stream into frames, for both ends: the client's receive loop (server messages)
// and a server session (requests) feed whatever the socket delivered and take whole packets.
//
//     FrameAssembler frames(FrameDirection::Request);   // a server session reads requests
//     frames.Append(received);                          // any split: 1 byte, many frames
//     std::vector<std::uint8_t> packet;                 // the id and the body
//     while (true) {
//         const FrameStatus status = frames.Next(packet);
//         if (status == FrameStatus::NeedMore) break;
//         if (status == FrameStatus::BadLength) { /* log, close the connection */ }
//         Handle(DecodeRequest(packet));
//     }
//
// A length field below the direction's minimum or above the cap cannot be trusted: the
// assembler stops there for good (no allocation is driven by it) and the caller closes.
#pragma once
#include "protocol/FrameWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace LettrixGame {

inline constexpr std::size_t defaultMaxFrameBytes = 64 * 1024;  // a whole frame, length field included

// The bytes that follow the 4-byte length field (id and body) for a length field's value, or
// nullopt when the value is out of bounds for the direction: a request's field counts id and
// body (at least 2), a server message's counts the whole frame (at least 6).
std::optional<std::size_t> PacketBytesAfterLength(FrameDirection direction, std::uint32_t lengthField,
                                                  std::size_t maxFrameBytes = defaultMaxFrameBytes);

enum class FrameStatus { Frame, NeedMore, BadLength };

class FrameAssembler {
public:
    explicit FrameAssembler(FrameDirection direction, std::size_t maxFrameBytes = defaultMaxFrameBytes);

    void Append(std::span<const std::uint8_t> bytes);

    // Frame: packet holds the next packet (id and body, without the length field). NeedMore:
    // no whole frame is buffered yet. BadLength: the stream's framing is lost; every later call
    // answers BadLength too.
    FrameStatus Next(std::vector<std::uint8_t>& packet);

    // The length field that stopped the assembler, for its log line.
    std::optional<std::uint32_t> BadLengthField() const { return badLength_; }
    // Bytes buffered of the frame not yet complete, after its length field: what a connection
    // that closes now loses ("ReceiveError size=" on the client). Nullopt while the length
    // field itself is incomplete.
    std::optional<std::size_t> PartialPacketBytes() const;
    std::size_t BufferedBytes() const { return buffer_.size() - start_; }

private:
    FrameDirection direction_;
    std::size_t maxFrameBytes_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;  // the first byte not yet handed out
    std::optional<std::uint32_t> badLength_;
};

}  // namespace LettrixGame
