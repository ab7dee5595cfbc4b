// The frame header of each direction and big-endian field writes.
#include "protocol/FrameWriter.h"

#include "protocol/LB.h"
#include "protocol/ModifiedUtf8.h"
#include "protocol/ProtocolError.h"

#include <cassert>
#include <cstring>
#include <string>
#include <utility>

namespace LettrixGame {

FrameWriter::FrameWriter(FrameDirection direction, std::int16_t id, std::size_t bodyBytes)
    : frame_(frameHeaderBytes + bodyBytes) {
    // With a 3-byte body the buffer is 9 bytes; a request announces 5 and a server message 9.
    const std::size_t lengthField = direction == FrameDirection::Request ? frame_.size() - 4 : frame_.size();
    StoreBigEndian(Take(4), static_cast<std::uint32_t>(lengthField));
    StoreBigEndian(Take(2), static_cast<std::uint16_t>(id));
}

void FrameWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(Take(bytes.size()), bytes.data(), bytes.size());
}

void FrameWriter::WriteString(std::u16string_view text) {
    // Measured first because the count goes ahead of the text; an oversized string throws before
    // any of it is written.
    const std::size_t size = ModifiedUtf8Size(text);
    if (size > maxStringBytes) throw ProtocolError("encoded string too long: " + std::to_string(size) + " bytes");
    StoreBigEndian(Take(2), static_cast<std::uint16_t>(size));
    WriteModifiedUtf8(text, Take(size));
}

std::vector<std::uint8_t> FrameWriter::Finish() && {
    // Catches a body whose sizing and writing passes disagree, in builds with assertions on.
    assert(written_ == frame_.size() && "fields written differ from the header's length");
    return std::move(frame_);
}

}  // namespace LettrixGame
