// The game's result for the user.
#include "connector/PacketEndGameInput.h"

#include "connector/KnownTable.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <string>

namespace LettrixGame {

void PacketEndGameInput::get(ByteReader& reader) {
    Apply(DecodeBody<EndGameMessage>(reader, TextDecoding::Lenient));
}

void PacketEndGameInput::Apply(const EndGameMessage& message) {
    // A result that arrives after the game screen has decided the game leaves its verdict.
    if (Lettrix::gameOverStatus == GameOverStatus::InProgress) Lettrix::gameOverStatus = message.result;
    UserProfile::getCurrentUser().setPlaying(false);
    KnownTable::Current().End();
    ProtocolLog(LogLevel::Info, "GameOver=" + std::to_string(Lettrix::gameOverStatus));
}

}  // namespace LettrixGame
