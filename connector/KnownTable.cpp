// The checks of a relayed move against the known table.
#include "connector/KnownTable.h"

#include "engine/PlacedMove.h"

#include <utility>

namespace LettrixGame {

KnownTable& KnownTable::Current() {
    static KnownTable table;
    return table;
}

void KnownTable::Start(Grid<char16_t> field, std::vector<std::u16string> words, bool isOpponentToMove) {
    field_ = std::move(field);
    words_ = std::move(words);
    isOpponentToMove_ = isOpponentToMove;
    isRunning_ = true;
}

void KnownTable::End() {
    // The board and words stay as they were until Start replaces them; only the flag blocks
    // further moves.
    isRunning_ = false;
}

std::optional<std::string> KnownTable::Refusal(bool isOpponentMove, const Turn& turn) const {
    if (!isRunning_) return "no table is running";
    if (isOpponentMove != isOpponentToMove_)
        return isOpponentMove ? "the opponent moved out of turn" : "the user's move came out of turn";
    // A skip places nothing, so once the turn order is right there is no cell, letter or word to
    // check.
    if (turn.wrd == skipMarker) return std::nullopt;
    const MoveFault fault = FindMoveFault(field_, words_, turn.i, turn.j, turn.c, turn.wrd);
    if (fault == MoveFault::None) return std::nullopt;
    return std::string(MoveFaultName(fault));
}

// Checks nothing itself: call it only after Refusal returned nullopt for the same move, since the
// cell is written as given.
void KnownTable::Take(bool isOpponentMove, const Turn& turn) {
    if (turn.wrd != skipMarker) {
        field_(turn.i, turn.j) = turn.c;
        words_.push_back(turn.wrd);
    }
    // Set from who moved, not toggled: after the opponent's move it is false, after the user's
    // true.
    isOpponentToMove_ = !isOpponentMove;
}

}  // namespace LettrixGame
