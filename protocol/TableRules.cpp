// Bounds of the table messages' contents.
#include "protocol/TableRules.h"

#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"

#include <string>
#include <utility>

namespace LettrixGame {
namespace {

constexpr std::int32_t lastBonusKind = 6;

}  // namespace

// The whole message is refused on a mismatch: 5 returns, 6 or -1 throws.
void RequireTableBoardSize(std::string_view messageName, std::int32_t boardSize) {
    if (boardSize == tableBoardSize) return;
    throw ProtocolError(std::string(messageName) + " with board size " + std::to_string(boardSize) +
                        " refused: the board is 5 by 5");
}

void PlaceBonus(Grid<std::int32_t>& bonuses, const BonusCell& bonus) {
    // The row is range-checked before it is converted: any int may arrive.
    const bool isRowOnBoard = bonus.row >= 0 && bonus.row <= lastServerRow;
    const std::int32_t x = bonus.column;
    // A row off the board becomes -1, so the single Contains test below covers both axes and
    // GridRow sees only 0 to 4.
    const std::int32_t y = isRowOnBoard ? GridRow(bonus.row) : -1;
    if (!bonuses.Contains(x, y)) {
        ProtocolLog(LogLevel::Warning, "bonus cell outside the board dropped: row " + std::to_string(bonus.row) +
                                           " column " + std::to_string(bonus.column));
        return;
    }
    // An unknown kind such as 7 still overwrites the cell, with -1, and is not logged.
    bonuses(x, y) = bonus.kind >= 0 && bonus.kind <= lastBonusKind ? bonus.kind : -1;
}

bool PutInFirstEmptySlot(TurnQueue& queue, Turn turn, std::string_view queueName) {
    // Scans from the front, so a move lands in the lowest free slot; with slots 0 and 2 taken it
    // goes to 1.
    for (std::optional<Turn>& slot : queue) {
        if (!slot) {
            slot = std::move(turn);
            return true;
        }
    }
    ProtocolLog(LogLevel::Warning, "move dropped: all " + std::to_string(queue.size()) + " slots of " +
                                       std::string(queueName) + " are taken");
    return false;
}

}  // namespace LettrixGame
