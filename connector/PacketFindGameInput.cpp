// A table was assigned: the opponent, the board, the bonus cells and who moves first.
#include "connector/PacketFindGameInput.h"

#include "connector/KnownTable.h"

#include "connector/TableRules.h"
#include "engine/Lettrix.h"
#include "engine/Scoring.h"
#include "engine/Utf.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <optional>
#include <string>
#include <utility>

namespace LettrixGame {

void PacketFindGameInput::get(ByteReader& reader) {
    Apply(DecodeBody<FindGameMessage>(reader, TextDecoding::Lenient));
}

void PacketFindGameInput::Apply(const FindGameMessage& message) {
    const std::int32_t n = message.boardSize;
    // This grid alone comes from the bottom row up.
    std::optional<Grid<char16_t>> board = WellFormedBoard(
        "PACKET_FIND_GAME", n, message.letters.size(), true,
        [&](std::int32_t x, std::int32_t y) { return message.letters[static_cast<std::size_t>(y * n + x)]; });
    if (!board) return;
    const std::u16string rank = Lettrix::GetRank(message.opponentRankValue);

    ProtocolTrace("Reading");
    Lettrix::tableID = message.tableID;
    // Messages arrive in order: a move queued before this one belongs to an earlier table, one
    // decoded after it to this table, even if it comes before the screen has started the table.
    Lettrix::opponentTurn = {};
    Lettrix::myTurn = {};
    ProtocolLog(LogLevel::Info, "id " + std::to_string(message.tableID));
    ProtocolLog(LogLevel::Info, "op " + RemoteText(message.opponentName));
    ProtocolTrace("si " + std::to_string(n));
    Lettrix::bonuses.emplace(n, n, BonusKind::None);

    // The accepted letters in reading order are the start word laid in the middle row.
    std::u16string startWord;
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) {
            const char16_t letter = (*board)(x, y);
            if (letter != emptyCell) startWord.push_back(letter);
            if (ProtocolTraceEnabled()) {
                ProtocolTrace(std::to_string(y) + " " + std::to_string(x) + " " +
                              Utf16ToUtf8(std::u16string_view(&letter, 1)));
            }
        }
    }
    KnownTable::Current().Start(*board, {startWord}, message.cheyHod == 1);
    Lettrix::field = std::move(board);
    Lettrix::lastWord = 0;
    Lettrix::words[0] = startWord;
    ProtocolLog(LogLevel::Info, Utf16ToUtf8(startWord));
    ProtocolTrace("lastword" + std::to_string(Lettrix::lastWord));

    ProtocolTrace("BonusCount " + std::to_string(message.bonuses.size()));
    for (const BonusCell& bonus : message.bonuses) PlaceBonus(*Lettrix::bonuses, bonus);

    ProtocolLog(LogLevel::Info, "CheyHod" + std::to_string(message.cheyHod));
    Lettrix::gameOverStatus =
        message.cheyHod == 1 ? GameOverStatus::OpponentMovesFirst : GameOverStatus::PlayerMovesFirst;
    Lettrix::opponentID = message.opponentID;
    ProtocolLog(LogLevel::Info, "OpponentID=" + std::to_string(message.opponentID));
    Lettrix::isServerBot = message.opponentID < 0;
    Lettrix::isWaitingForTable = false;
    Lettrix::opponentName = message.opponentName;
    Lettrix::userHasLike = message.like == 0;  // 0 here means the like was already given
    ProtocolLog(LogLevel::Info, std::string("UserHasLike") + BoolText(Lettrix::userHasLike));
    Lettrix::opponentAvatarStatus = message.opponentAvatarStatus;
    Lettrix::opponentExp = message.opponentExp;
    ProtocolLog(LogLevel::Info, "opExp = " + std::to_string(message.opponentExp));
    Lettrix::opponentLikes = message.opponentLikes;
    Lettrix::opponentRank = rank;
    Lettrix::scores = 0;
    Lettrix::opponentScores = 0;
    ProtocolTrace("loading");
}

}  // namespace LettrixGame
