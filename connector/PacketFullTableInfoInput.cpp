// The whole state of a running table, sent when the user rejoins it.
#include "connector/PacketFullTableInfoInput.h"

#include "connector/KnownTable.h"

#include "connector/TableRules.h"
#include "engine/Lettrix.h"
#include "engine/Scoring.h"
#include "engine/Utf.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <optional>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

constexpr std::int32_t middleServerRow = 2;

// The message writes into the grids of the board on screen; a rejoin that comes before any
// board exists gets fresh ones.
template <typename T>
Grid<T>& GridOfBoardSize(std::optional<Grid<T>>& grid, T emptyValue) {
    if (!grid || !grid->HasShape(tableBoardSize, tableBoardSize))
        grid.emplace(tableBoardSize, tableBoardSize, emptyValue);
    return *grid;
}

}  // namespace

void PacketFullTableInfoInput::get(ByteReader& reader) {
    Apply(DecodeBody<FullTableInfoMessage>(reader, TextDecoding::Lenient));
}

void PacketFullTableInfoInput::Apply(const FullTableInfoMessage& message) {
    const std::int32_t n = message.boardSize;
    // This grid comes from the top row down; the middle row holds the start word.
    const std::optional<Grid<char16_t>> board = WellFormedBoard(
        "PACKET_FULL_TABLE_INFO", n, message.letters.size(), false,
        [&](std::int32_t x, std::int32_t y) { return message.letters[static_cast<std::size_t>(WireRow(y) * n + x)]; });
    if (!board) return;

    Lettrix::scores = message.scores;
    ProtocolLog(LogLevel::Info, std::to_string(message.scores));
    Lettrix::opponentScores = message.opponentScores;
    ProtocolLog(LogLevel::Info, std::to_string(message.opponentScores));
    Lettrix::opponentName = message.opponentName;
    ProtocolLog(LogLevel::Info, RemoteText(message.opponentName));
    Lettrix::opponentExp = message.opponentExp;
    Lettrix::opponentLikes = message.opponentLikes;
    Lettrix::userHasLike = message.like == 1;  // 1 here means the like was already given

    ProtocolTrace("tablesize=" + std::to_string(n));
    // The board on screen keeps its grid: the message writes into it.
    Grid<char16_t>& field = GridOfBoardSize(Lettrix::field, emptyCell);
    field = *board;
    std::u16string startWord;
    for (std::int32_t x = 0; x < n; ++x) startWord.push_back(field(x, GridRow(middleServerRow)));

    Grid<std::int32_t>& bonuses = GridOfBoardSize(Lettrix::bonuses, BonusKind::None);
    bonuses.Fill(BonusKind::None);
    ProtocolTrace("bounusCount=" + std::to_string(message.bonuses.size()));
    for (const BonusCell& bonus : message.bonuses) {
        PlaceBonus(bonuses, bonus);
        ProtocolTrace(std::to_string(bonus.kind));
    }

    ProtocolLog(LogLevel::Info, "CheyHod" + std::to_string(message.cheyHod));
    Lettrix::gameOverStatus =
        message.cheyHod == 1 ? GameOverStatus::OpponentMovesFirst : GameOverStatus::PlayerMovesFirst;

    Lettrix::lastWord = 0;
    Lettrix::words[0] = startWord;
    ProtocolLog(LogLevel::Info, Utf16ToUtf8(startWord));
    ProtocolTrace("NewGame");
    const auto lastSlot = static_cast<std::int32_t>(Lettrix::words.size()) - 1;
    for (const std::u16string& word : message.words) {
        if (Lettrix::lastWord == lastSlot) {
            ProtocolLog(LogLevel::Warning, "used words past slot " + std::to_string(lastSlot) + " dropped");
            break;
        }
        Lettrix::lastWord += 1;
        Lettrix::words[static_cast<std::size_t>(Lettrix::lastWord)] = word;
        if (ProtocolTraceEnabled()) ProtocolTrace(RemoteText(word));
    }
    ProtocolTrace("NewGame");
    KnownTable::Current().Start(*board,
                                std::vector<std::u16string>(Lettrix::UsedWords().begin(), Lettrix::UsedWords().end()),
                                message.cheyHod == 1);
    // The table's words are all here; a queued move is among them or from an earlier table.
    Lettrix::opponentTurn = {};
    Lettrix::myTurn = {};
    Lettrix::newGameInfo = true;
    if (Lettrix::isServerBot) Lettrix::userHasLike = false;
    ProtocolTrace("NewGame");
}

}  // namespace LettrixGame
