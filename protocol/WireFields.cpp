// The parts of field reading that are not one line: strings and bounded counts.
#include "protocol/WireFields.h"

#include <optional>
#include <string>
#include <utility>

namespace LettrixGame {

void FieldReader::String(std::u16string& text) {
    const std::span<const std::uint8_t> bytes = reader_.ReadBytes(reader_.ReadUnsignedShort());
    if (text_ == TextDecoding::Lenient) {
        text = DecodeModifiedUtf8(bytes);
        return;
    }
    std::optional<std::u16string> decoded = DecodeModifiedUtf8Strict(bytes);
    if (!decoded)
        throw ProtocolError("malformed modified UTF-8 in a string field at offset " +
                            std::to_string(reader_.Position() - bytes.size()));
    text = std::move(*decoded);
}

void FieldReader::CheckCount(std::int64_t count, std::size_t minItemBytes) const {
    if (count < 0) throw ProtocolError("negative item count " + std::to_string(count));
    // Items that cannot fit in what is left of the frame are refused before any allocation.
    const std::size_t itemBytes = minItemBytes > 0 ? minItemBytes : 1;
    if (static_cast<std::uint64_t>(count) > reader_.Remaining() / itemBytes) {
        throw ProtocolError("item count " + std::to_string(count) + " exceeds the " +
                            std::to_string(reader_.Remaining()) + " bytes left in the frame");
    }
}

}  // namespace LettrixGame
