// A move made at the table, by the opponent or echoed back to the user as the user's own.
#include "connector/PacketPlayerMoveInput.h"

#include "connector/KnownTable.h"

#include "connector/LocalClock.h"
#include "connector/TableRules.h"
#include "connector/UserProfile.h"
#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "engine/Utf.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolLog.h"

#include <mutex>
#include <string>
#include <utility>

namespace LettrixGame {
namespace {

constexpr std::int32_t opponentMover = 1;

bool IsSkip(const PlayerMoveMessage& message) {
    return message.row == -1 && message.column == -1 && message.word == skipMarker;
}

// A move the board can take: a skip, or a letter а..я in a cell of the 5 by 5 board.
bool IsPlayable(const PlayerMoveMessage& message) {
    if (IsSkip(message)) return true;
    const bool isOnBoard =
        message.row >= 0 && message.row < tableBoardSize && message.column >= 0 && message.column < tableBoardSize;
    return isOnBoard && IsBoardLetter(message.c);
}

}  // namespace

void PacketPlayerMoveInput::get(ByteReader& reader) {
    Apply(DecodeBody<PlayerMoveMessage>(reader, TextDecoding::Lenient));
}

void PacketPlayerMoveInput::Apply(const PlayerMoveMessage& message) {
    const LocalDateTime now = LocalNow();

    ProtocolLog(LogLevel::Info, "id" + std::to_string(message.mover));
    if (!IsPlayable(message)) {
        ProtocolLog(LogLevel::Warning, "move dropped: cell row " + std::to_string(message.row) + " column " +
                                           std::to_string(message.column) + " or its letter is not on the board");
        return;
    }
    // A skip arrives as r = x = -1, so its j becomes 5; no reader uses a skip's cell.
    Turn turn{.c = message.c, .i = message.column, .j = GridRow(message.row), .wrd = message.word};
    if (ProtocolTraceEnabled()) {
        ProtocolTrace("j = " + std::to_string(turn.j));
        ProtocolTrace("i = " + std::to_string(turn.i));
        ProtocolTrace("wrd = " + RemoteText(turn.wrd));
        ProtocolTrace("c = " + RemoteText(std::u16string_view(&turn.c, 1)));
    }
    const bool isOpponentMove = message.mover == opponentMover;
    // The server is checked as it checks the app: a move that breaks the rules of the table as
    // the server itself announced it leaves board, scores and turn as they were.
    KnownTable& table = KnownTable::Current();
    if (const std::optional<std::string> refusal = table.Refusal(isOpponentMove, turn)) {
        ProtocolLog(LogLevel::Warning, "move dropped: " + *refusal + " (row " + std::to_string(message.row) +
                                           " column " + std::to_string(message.column) + " word " +
                                           RemoteText(turn.wrd) + ")");
        return;
    }
    TurnQueue& queue = isOpponentMove ? Lettrix::opponentTurn : Lettrix::myTurn;
    if (!PutInFirstEmptySlot(queue, turn, isOpponentMove ? "opponentTurn" : "myTurn")) return;
    table.Take(isOpponentMove, turn);
    Lettrix::isPlayerTurn = isOpponentMove;
    UserProfile::getCurrentUser().setPlaying(isOpponentMove);
    Lettrix::realTurnStart = now;
    Lettrix::isWaitingForAnswer = false;
    ProtocolTrace("Done");
}

}  // namespace LettrixGame
