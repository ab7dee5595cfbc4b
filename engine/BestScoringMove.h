// The highest-scoring move of a position, bonuses counted: what the game review shows beside each
// turn. A word's score only grows with its length whatever the kind of its new cell, so the best
// move on a cell is the longest word through it, and the best move is the cell whose longest
// word scores most.
#pragma once
#include "engine/Grid.h"
#include "engine/MoveSearch.h"
#include "engine/Turn.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace LettrixGame {

struct ScoredTurn {
    Turn turn;
    int32_t score = 0;  // WordScore of the word's length and the bonus kind of the turn's cell
    bool operator==(const ScoredTurn&) const = default;
};

// Tries the empty cells by column, then row, as FindBestTurn does; of equal scores the first cell
// wins, and on one cell the word FindBestTurn picks at its strongest level. bonuses holds a
// BonusKind per cell (null: none anywhere). Returns nullopt when no word can be made anywhere.
std::optional<ScoredTurn> FindBestScoringTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                              const Grid<int32_t>* bonuses, std::span<const std::u16string> usedWords);

}  // namespace LettrixGame
