// The table search ended without a table.
#include "connector/PacketTableNotFoundInput.h"

#include "connector/KnownTable.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"

namespace LettrixGame {

// Decodes the message for Apply, which ignores its content, stops the wait, marks the table ID
// Deleted and ends the KnownTable that incoming moves are checked against.
void PacketTableNotFoundInput::get(ByteReader& reader) {
    Apply(DecodeBody<TableNotFoundMessage>(reader, TextDecoding::Lenient));
}

void PacketTableNotFoundInput::Apply(const TableNotFoundMessage&) {
    Lettrix::isWaitingForTable = false;
    Lettrix::tableID = TableID::Deleted;
    KnownTable::Current().End();
}

}  // namespace LettrixGame
