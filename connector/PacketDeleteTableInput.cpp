// The server deleted the table.
#include "connector/PacketDeleteTableInput.h"

#include "connector/KnownTable.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketDeleteTableInput::get(ByteReader& reader) {
    Apply(DecodeBody<DeleteTableMessage>(reader, TextDecoding::Lenient));
}

void PacketDeleteTableInput::Apply(const DeleteTableMessage& message) {
    // This overwrites the stored table id, so the log line below takes its number from the message
    // instead: table 12 is logged as "Table12Deleted".
    Lettrix::tableID = TableID::Deleted;
    KnownTable::Current().End();
    ProtocolLog(LogLevel::Info, "Table" + std::to_string(message.tableID) + "Deleted");
}

}  // namespace LettrixGame
