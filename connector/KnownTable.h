// The running online table as the server's own messages built it: the board with every move
// the server announced, the words played and the side to move. Each move the server relays is
// checked against it before it reaches the record, as strictly as the server checks the app's;
// the screen's half-made move (a letter placed but not sent) is not part of it. One instance
// for the life of the process, on the main thread only.
#pragma once
#include "engine/Grid.h"
#include "engine/Turn.h"

#include <optional>
#include <string>
#include <vector>

namespace LettrixGame {

class KnownTable {
public:
    static KnownTable& Current();

    // A new or rejoined table: its board, the words played so far (the start word first) and
    // who moves now.
    void Start(Grid<char16_t> field, std::vector<std::u16string> words, bool isOpponentToMove);
    // The game is over or the table gone: every later move is refused until the next table.
    void End();
    bool IsRunning() const { return isRunning_; }

    // Why the move cannot be taken as the next one of the table; nullopt when it can. The turn's
    // cell is in grid coordinates (i the column, j the row from the bottom).
    std::optional<std::string> Refusal(bool isOpponentMove, const Turn& turn) const;
    // Takes a move that Refusal let through: its letter and word join the table, the move passes.
    void Take(bool isOpponentMove, const Turn& turn);

private:
    bool isRunning_ = false;
    bool isOpponentToMove_ = false;
    Grid<char16_t> field_;
    std::vector<std::u16string> words_;
};

}  // namespace LettrixGame
