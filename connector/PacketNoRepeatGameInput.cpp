// The opponent declined the rematch.
#include "connector/PacketNoRepeatGameInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

namespace LettrixGame {

// Decodes the declined rematch and passes it to Apply, which reads nothing from the body: its
// arrival alone ends the wait for a table, zeroes win and defeat and raises noRepeatGame.
void PacketNoRepeatGameInput::get(ByteReader& reader) {
    Apply(DecodeBody<NoRepeatGameMessage>(reader, TextDecoding::Lenient));
}

void PacketNoRepeatGameInput::Apply(const NoRepeatGameMessage&) {
    UserProfile::getCurrentUser().SetIsWaitingForTable(false);
    ProtocolLog(LogLevel::Info, "not waiting");
    Lettrix::win = 0;
    Lettrix::defeat = 0;
    Lettrix::noRepeatGame = true;
}

}  // namespace LettrixGame
