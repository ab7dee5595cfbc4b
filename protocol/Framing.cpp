// Length rules of the two directions and the stream assembler.
#include "protocol/Framing.h"

namespace LettrixGame {
namespace {

// Size in bytes of the length prefix. Next skips this many bytes to reach the packet, and the cap
// check adds it back.
constexpr std::size_t lengthFieldBytes = 4;

// Big-endian read: 00 00 01 02 gives 258. Each byte is widened to 32 bits unsigned first, because
// a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller must have four
// readable bytes.
std::uint32_t ReadLengthField(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace

std::optional<std::size_t> PacketBytesAfterLength(FrameDirection direction, std::uint32_t lengthField,
                                                  std::size_t maxFrameBytes) {
    // A server field below 4 makes this subtraction wrap around, so the result must not be used
    // before the minimum check that follows.
    const std::size_t packetBytes = direction == FrameDirection::Request ? lengthField : std::size_t{lengthField} - 4;
    if (direction == FrameDirection::ServerMessage && lengthField < frameHeaderBytes) return std::nullopt;
    if (direction == FrameDirection::Request && lengthField < 2) return std::nullopt;
    // The cap covers the whole frame in both directions. With the default 65536, the largest
    // accepted request field is 65532 and the largest server field is 65536.
    if (packetBytes + lengthFieldBytes > maxFrameBytes) return std::nullopt;
    return packetBytes;
}

FrameAssembler::FrameAssembler(FrameDirection direction, std::size_t maxFrameBytes)
    : direction_(direction), maxFrameBytes_(maxFrameBytes) {}

void FrameAssembler::Append(std::span<const std::uint8_t> bytes) {
    if (badLength_) return;
    // Drop what has been handed out before growing, so the buffer holds one partial frame and
    // the latest delivery at most.
    if (start_ > 0 && (start_ == buffer_.size() || start_ >= buffer_.size() / 2)) {
        // Erasing shifts the unread tail forward, so it waits until about half is consumed: with
        // 100 bytes and start_ at 60, 40 bytes move; at 40, nothing moves yet.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameStatus FrameAssembler::Next(std::vector<std::uint8_t>& packet) {
    if (badLength_) return FrameStatus::BadLength;
    if (BufferedBytes() < lengthFieldBytes) return FrameStatus::NeedMore;
    const std::uint32_t lengthField = ReadLengthField(buffer_.data() + start_);
    const std::optional<std::size_t> packetBytes = PacketBytesAfterLength(direction_, lengthField, maxFrameBytes_);
    if (!packetBytes) {
        // Holding a value is what marks the assembler as stopped, so even a field of 0 stops it.
        badLength_ = lengthField;
        buffer_.clear();
        start_ = 0;
        return FrameStatus::BadLength;
    }
    // The length was checked before this wait, so a bad one is reported once its four bytes are
    // in. Here start_ and packet stay untouched, and the next call reads the same length again.
    if (BufferedBytes() < lengthFieldBytes + *packetBytes) return FrameStatus::NeedMore;
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(start_ + lengthFieldBytes);
    packet.assign(first, first + static_cast<std::ptrdiff_t>(*packetBytes));
    start_ += lengthFieldBytes + *packetBytes;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return FrameStatus::Frame;
}

// Describes a partial frame only after Next has returned NeedMore; before that, whole frames still
// waiting are counted too.
std::optional<std::size_t> FrameAssembler::PartialPacketBytes() const {
    if (BufferedBytes() < lengthFieldBytes) return std::nullopt;
    return BufferedBytes() - lengthFieldBytes;
}

}  // namespace LettrixGame
