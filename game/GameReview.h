// The review of a finished game: each turn replayed from the record beside the highest-scoring
// move of the position it was played in (bonuses counted), the turns that matched it counted per
// side, and the whole of it as text for the clipboard.
#pragma once
#include "game/GameRecord.h"
#include "game/KeyboardPlay.h"

#include "engine/Grid.h"
#include "engine/MoveSearch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixGame {

class WordTries;

// A move and its score: WordScore of the word's length and the bonus kind of its cell.
struct ScoredTurn {
    Turn turn;
    int32_t score = 0;
    bool operator==(const ScoredTurn&) const = default;
};

struct ReviewTurn {
    RecordedMove move;
    int32_t score = 0;                // the word's score with the bonus of its cell; 0 for a skip
    std::optional<ScoredTurn> best;   // none when no word could be made
    std::vector<BoardCell> path;      // the played word's cells in order
    std::vector<BoardCell> bestPath;  // the best word's cells in order
    bool isBest = false;              // the turn scored as much as the best move
};

struct GameReview {
    GameRecord record;
    std::vector<ReviewTurn> turns;
    int32_t leftBest = 0, leftTurns = 0, rightBest = 0, rightTurns = 0;
};

GameReview BuildReview(const GameRecord& record, const SearchTries& tries);

// The position before turn `turn` (turns.size(): after the last), and its bonuses.
Grid<char16_t> BoardBefore(const GameRecord& record, std::size_t turn);
Grid<int32_t> BonusesBefore(const GameRecord& record, std::size_t turn);

// "в3": the column's letter from the left, the row's number from the bottom.
std::u16string CellName(int32_t x, int32_t y);
// 1 очко, 2 очка, 5 очков.
std::u16string PointsText(int32_t points);
// One turn's line and the best move's line, as the window and the text show them.
std::u16string TurnLine(const GameReview& review, std::size_t turn);
std::u16string BestLine(const ReviewTurn& turn);
std::u16string MatchedLine(const GameReview& review);
std::u16string ReviewText(const GameReview& review);

// The tries of a word list for reviews, built at the first review on that list and kept for the
// next ones (main thread).
const WordTries& ReviewTries(const std::shared_ptr<const std::u16string>& list);

}  // namespace LettrixGame
