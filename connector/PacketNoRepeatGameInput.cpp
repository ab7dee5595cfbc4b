// The opponent declined the rematch.
#include "connector/PacketNoRepeatGameInput.h"

#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"
#include "connector/UserProfile.h"

#include <mutex>

namespace LettrixGame {

void PacketNoRepeatGameInput::get(ByteReader& reader) {
    Apply(DecodeBody<NoRepeatGameMessage>(reader, TextDecoding::Lenient));
}

void PacketNoRepeatGameInput::Apply(const NoRepeatGameMessage&) {
    std::lock_guard guard(Lettrix::lock);
    UserProfile::getCurrentUser().SetIsWaitingForTable(false);
    ProtocolLog(LogLevel::Info, "not waiting");
    Lettrix::win = 0;
    Lettrix::defeat = 0;
    Lettrix::noRepeatGame = true;
}

}  // namespace LettrixGame
