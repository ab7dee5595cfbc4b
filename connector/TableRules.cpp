// Bounds of the table messages' contents.
#include "connector/TableRules.h"

#include "engine/Scoring.h"
#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"

#include <string>
#include <utility>

namespace LettrixGame {
namespace {

// Checks table data before it is used: a whole board, a single bonus cell, and a turn bound for a
// queue. WellFormedBoard builds a new grid or returns nothing, while PlaceBonus and
// PutInFirstEmptySlot write into what the caller passes in. A board, cell or turn that does not
// fit is logged as a warning and dropped, not thrown.
constexpr std::int32_t middleRow = lastServerRow / 2;  // the same row counted from either side

}  // namespace

// letterAt is called only after both size checks have passed, so it is asked for x and y within
// the board and can index the counted letters directly.
std::optional<Grid<char16_t>> WellFormedBoard(std::string_view messageName, std::int32_t boardSize,
                                              std::size_t letterCount, bool isNewTable,
                                              const std::function<char16_t(std::int32_t x, std::int32_t y)>& letterAt) {
    const auto refuse = [&](const std::string& why) -> std::optional<Grid<char16_t>> {
        ProtocolLog(LogLevel::Warning, std::string(messageName) + " dropped: " + why);
        return std::nullopt;
    };
    if (boardSize != tableBoardSize)
        return refuse("board size " + std::to_string(boardSize) + ", but the board is 5 by 5");
    if (letterCount != static_cast<std::size_t>(tableBoardSize * tableBoardSize))
        return refuse(std::to_string(letterCount) + " cells for a board of 25");
    Grid<char16_t> field(tableBoardSize, tableBoardSize, emptyCell);
    for (std::int32_t x = 0; x < tableBoardSize; ++x) {
        for (std::int32_t y = 0; y < tableBoardSize; ++y) {
            // The tests below look at the letter in its stored form, not as it was received.
            const char16_t letter = StoredLetter(letterAt(x, y));
            field(x, y) = letter;
            const bool isMiddleRow = y == middleRow;
            if (isMiddleRow && letter == emptyCell) return refuse("the middle row has no start word");
            if (!isMiddleRow && isNewTable && letter != emptyCell)
                return refuse("a new table with letters off its middle row");
        }
    }
    return field;
}

void PlaceBonus(Grid<std::int32_t>& bonuses, const BonusCell& bonus) {
    // The row is range-checked before it is converted: any int may arrive.
    const bool isRowOnBoard = bonus.row >= 0 && bonus.row <= lastServerRow;
    const std::int32_t x = bonus.column;
    // A row out of range becomes -1, which is on no board, so row -3 is refused by the same
    // Contains test as a bad column.
    const std::int32_t y = isRowOnBoard ? GridRow(bonus.row) : -1;
    if (!bonuses.Contains(x, y)) {
        ProtocolLog(LogLevel::Warning, "bonus cell outside the board dropped: row " + std::to_string(bonus.row) +
                                           " column " + std::to_string(bonus.column));
        return;
    }
    // An unknown kind on a valid cell is stored as None, which also replaces a bonus already
    // there.
    bonuses(x, y) = bonus.kind >= BonusKind::first && bonus.kind <= BonusKind::last ? bonus.kind : BonusKind::None;
}

// Fills the first gap, not the end: with slots 0 and 2 taken, the turn goes into slot 1. A full
// queue keeps its turns and the new one is lost.
bool PutInFirstEmptySlot(TurnQueue& queue, Turn turn, std::string_view queueName) {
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
