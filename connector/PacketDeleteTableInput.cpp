// The server deleted the table.
#include "connector/PacketDeleteTableInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <mutex>
#include <string>

namespace LettrixGame {

void PacketDeleteTableInput::get(ByteReader& reader) {
    Apply(DecodeBody<DeleteTableMessage>(reader, TextDecoding::Lenient));
}

void PacketDeleteTableInput::Apply(const DeleteTableMessage& message) {
    std::lock_guard guard(Lettrix::lock);
    Lettrix::tableID = -1;
    ProtocolLog(LogLevel::Info, "Table" + std::to_string(message.tableID) + "Deleted");
}

}  // namespace LettrixGame
