// The test player's board.
#include "tests/server/PlayerModel.h"

#include "server/MoveCheck.h"

#include "engine/ContentFiles.h"
#include "engine/Turn.h"

namespace LettrixServer {

// Mirrors one table from the server's messages and picks a legal word move on it. The constructor
// lays out the start board, Apply must then get each move in the order played, and FindMove
// searches the result without changing it. The word lists load on the first call and are shared by
// later ones.
const Dictionary& SharedDictionary() {
    static const Dictionary dictionary(LettrixGame::ContentDir());
    return dictionary;
}

PlayerModel::PlayerModel(const LettrixGame::FindGameMessage& start)
    : tableID(start.tableID), isMyMove(start.cheyHod == 0) {
    // The start message lists the board from the bottom row up.
    for (int y = 0; y < boardSide; ++y) {
        for (int x = 0; x < boardSide; ++x) {
            board[static_cast<std::size_t>(LettrixGame::WireRow(y))][static_cast<std::size_t>(x)] =
                start.letters[static_cast<std::size_t>(y * boardSide + x)];
        }
    }
    // Row 2 holds the start word, which counts as used, so the search and CheckMove both get it in
    // the list.
    usedWords.emplace_back(board[2].begin(), board[2].end());
}

void PlayerModel::Apply(const LettrixGame::PlayerMoveMessage& move) {
    turns.push_back(move.word);
    if (move.word != LettrixGame::skipMarker) {
        board[static_cast<std::size_t>(move.row)][static_cast<std::size_t>(move.column)] = move.c;
        usedWords.push_back(move.word);
    }
    // Skips pass the turn too: mover 1 is the opponent, so its move makes it this player's turn.
    isMyMove = move.mover == 1;
}

std::optional<PlannedMove> PlayerModel::FindMove() const {
    const auto turn = SharedDictionary().Tries().BestTurn(ToEngineGrid(board), usedWords, 3);
    if (!turn) return std::nullopt;
    const PlannedMove move{LettrixGame::WireRow(turn->j), turn->i, turn->c, turn->wrd};
    // Only words of the main list are accepted online.
    if (CheckMove(board, usedWords, SharedDictionary().MainWords(), move.row, move.column, move.c, move.word) !=
        MoveVerdict::Accepted) {
        return std::nullopt;
    }
    return move;
}

}  // namespace LettrixServer
