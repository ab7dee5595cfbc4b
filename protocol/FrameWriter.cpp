// The frame header of each direction and big-endian field writes.
#include "protocol/FrameWriter.h"

#include "protocol/LB.h"
#include "protocol/ModifiedUtf8.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace LettrixGame {
namespace {

template <typename T>
void AppendBigEndian(std::vector<std::uint8_t>& out, T value) {
    const T wire = LB::convertToOutput(value);
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &wire, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

FrameWriter::FrameWriter(FrameDirection direction, std::int16_t id, std::size_t bodyBytes)
    : announcedBytes_(frameHeaderBytes + bodyBytes) {
    frame_.reserve(announcedBytes_);
    const std::size_t lengthField = direction == FrameDirection::Request ? announcedBytes_ - 4 : announcedBytes_;
    AppendBigEndian(frame_, static_cast<std::uint32_t>(lengthField));
    AppendBigEndian(frame_, static_cast<std::uint16_t>(id));
}

void FrameWriter::WriteByte(std::uint8_t value) { frame_.push_back(value); }

void FrameWriter::WriteShort(std::int16_t value) { AppendBigEndian(frame_, static_cast<std::uint16_t>(value)); }

void FrameWriter::WriteInt(std::int32_t value) { AppendBigEndian(frame_, static_cast<std::uint32_t>(value)); }

void FrameWriter::WriteIntLittleEndian(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) frame_.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void FrameWriter::WriteLong(std::int64_t value) { AppendBigEndian(frame_, static_cast<std::uint64_t>(value)); }

void FrameWriter::WriteBytes(std::span<const std::uint8_t> bytes) { frame_.insert(frame_.end(), bytes.begin(), bytes.end()); }

void FrameWriter::WriteString(std::u16string_view text) { AppendModifiedUtf8WithCount(text, frame_); }

std::vector<std::uint8_t> FrameWriter::Finish() && {
    assert(frame_.size() == announcedBytes_ && "fields written differ from the header's length");
    return std::move(frame_);
}

}  // namespace LettrixGame
