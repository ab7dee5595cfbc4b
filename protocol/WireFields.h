// A packet body lists its fields once, in wire order, in a static Fields(body, io). The three
// field visitors below run that one list to size a body, to write it into a frame and to read
// it back, so the encoder and the decoder of a packet cannot drift apart.
//
//     static void Fields(auto& body, auto& io) {
//         io.Int(body.tableID);
//         io.String(body.word);
//         io.Count(body.bonuses, bonusCellBytes);        // int count, then the items below
//         for (auto& bonus : body.bonuses) io.Int(bonus.kind);
//     }
#pragma once
#include "protocol/ByteReader.h"
#include "protocol/FrameWriter.h"
#include "protocol/ModifiedUtf8.h"
#include "protocol/ProtocolError.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

// How received text is decoded: the client leniently (malformed sequences logged and decoded
// from the bits present), the server strictly (a malformed sequence fails the frame).
enum class TextDecoding { Lenient, Strict };

// Cells of an n by n letter grid, or -1 for a negative n (which no reader accepts).
inline std::int64_t BoardCells(std::int32_t boardSize) {
    return boardSize < 0 ? -1 : static_cast<std::int64_t>(boardSize) * boardSize;
}

// Counts the body's bytes. String fields are measured here, so an over-long one fails
// before any buffer exists.
class FieldSizer {
public:
    void Byte(std::uint8_t) { bytes += 1; }
    void SignedByte(std::int8_t) { bytes += 1; }
    void Short(std::int16_t) { bytes += 2; }
    void Letter(char16_t) { bytes += 2; }
    void Int(std::int32_t) { bytes += 4; }
    void IntLittleEndian(std::int32_t) { bytes += 4; }
    void Long(std::int64_t) { bytes += 8; }
    void String(const std::u16string& text) {
        const std::size_t encoded = ModifiedUtf8Size(text);
        if (encoded > maxStringBytes)
            throw ProtocolError("encoded string too long: " + std::to_string(encoded) + " bytes");
        bytes += 2 + encoded;
    }
    void BytesWithByteCount(const std::vector<std::uint8_t>& data) {
        if (data.size() > 255) throw ProtocolError("byte field too long: " + std::to_string(data.size()) + " bytes");
        bytes += 1 + data.size();
    }
    template <typename T>
    void Count(const std::vector<T>&, std::size_t) {
        bytes += 4;
    }
    template <typename T>
    void Items([[maybe_unused]] const std::vector<T>& items, [[maybe_unused]] std::int64_t count, std::size_t) {
        assert(static_cast<std::int64_t>(items.size()) == count && "item list differs from the count it is sent with");
    }

    std::size_t bytes = 0;
};

class FieldWriter {
public:
    explicit FieldWriter(FrameWriter& frame) : frame_(frame) {}

    void Byte(std::uint8_t value) { frame_.WriteByte(value); }
    void SignedByte(std::int8_t value) { frame_.WriteSignedByte(value); }
    void Short(std::int16_t value) { frame_.WriteShort(value); }
    void Letter(char16_t value) { frame_.WriteShort(static_cast<std::int16_t>(value)); }
    void Int(std::int32_t value) { frame_.WriteInt(value); }
    void IntLittleEndian(std::int32_t value) { frame_.WriteIntLittleEndian(value); }
    void Long(std::int64_t value) { frame_.WriteLong(value); }
    void String(const std::u16string& text) { frame_.WriteString(text); }
    void BytesWithByteCount(const std::vector<std::uint8_t>& data) {
        frame_.WriteByte(static_cast<std::uint8_t>(data.size()));
        frame_.WriteBytes(data);
    }
    template <typename T>
    void Count(const std::vector<T>& items, std::size_t) {
        frame_.WriteInt(static_cast<std::int32_t>(items.size()));
    }
    template <typename T>
    void Items(const std::vector<T>&, std::int64_t, std::size_t) {}

private:
    FrameWriter& frame_;
};

// Reads fields into a body. Every count that comes from the wire is checked against the bytes
// left in the frame before anything is allocated for it.
class FieldReader {
public:
    FieldReader(ByteReader& reader, TextDecoding text) : reader_(reader), text_(text) {}

    void Byte(std::uint8_t& value) { value = reader_.ReadByte(); }
    void SignedByte(std::int8_t& value) { value = reader_.ReadSignedByte(); }
    void Short(std::int16_t& value) { value = reader_.ReadShort(); }
    void Letter(char16_t& value) { value = static_cast<char16_t>(reader_.ReadUnsignedShort()); }
    void Int(std::int32_t& value) { value = reader_.ReadInt(); }
    void IntLittleEndian(std::int32_t& value) { value = reader_.ReadIntLittleEndian(); }
    void Long(std::int64_t& value) { value = reader_.ReadLong(); }
    void String(std::u16string& text);
    void BytesWithByteCount(std::vector<std::uint8_t>& data) {
        const std::span<const std::uint8_t> bytes = reader_.ReadBytes(reader_.ReadByte());
        data.assign(bytes.begin(), bytes.end());
    }
    // minItemBytes: the fewest bytes one item can take on the wire.
    template <typename T>
    void Count(std::vector<T>& items, std::size_t minItemBytes) {
        Items(items, reader_.ReadInt(), minItemBytes);
    }
    template <typename T>
    void Items(std::vector<T>& items, std::int64_t count, std::size_t minItemBytes) {
        CheckCount(count, minItemBytes);
        items.assign(static_cast<std::size_t>(count), T{});
    }

private:
    void CheckCount(std::int64_t count, std::size_t minItemBytes) const;

    ByteReader& reader_;
    TextDecoding text_;
};

}  // namespace LettrixGame
