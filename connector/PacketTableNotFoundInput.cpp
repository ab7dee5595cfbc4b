// The table search ended without a table.
#include "connector/PacketTableNotFoundInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"

#include <mutex>

namespace LettrixGame {

void PacketTableNotFoundInput::get(ByteReader& reader) {
    Apply(DecodeBody<TableNotFoundMessage>(reader, TextDecoding::Lenient));
}

void PacketTableNotFoundInput::Apply(const TableNotFoundMessage&) {
    std::lock_guard guard(Lettrix::lock);
    Lettrix::isWaitingForTable = false;
    Lettrix::tableID = -1;
}

}  // namespace LettrixGame
