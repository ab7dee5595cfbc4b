// The computer's move: the best word that one new letter in an empty cell makes on the board.
// It runs on explicit state (shared read-only tries, a board, the used words, a strength), so
// many searches can run at once on several threads.
#pragma once
#include "engine/Grid.h"
#include "engine/SearchIndex.h"
#include "engine/Trie.h"
#include "engine/Turn.h"

#include <optional>
#include <span>
#include <string>

namespace LettrixGame {

struct SearchTries {
    const Trie& forward;
    const Trie& inverted;
    const SearchIndex& index;  // built from these two tries in their present state
};

// The longest word the computer aims for at each strength 0..3 (and 100 above).
int LengthCap(int difficulty);

// The strength that plays the highest-scoring move instead of a word of a chosen length.
inline constexpr int bestScoreDifficulty = 4;

// True when a candidate of length candidate replaces the best so far (best < 0: none yet).
bool ReplacesBest(int best, int candidate, int cap);

// Boards up to this side length are searched; the game's board is 5 by 5.
inline constexpr int largestSearchedSide = 14;

// Tries every empty cell (' ') by column, then row, every letter а..я in order, and walks each
// word through neighbouring letters (left, right, below, above), never through a cell twice.
// The first best candidate in that order wins. marks are the visit marks (VisitMark: a cell is
// free while its mark is at least Free; null means every cell is free); they are read, not changed.
// Returns nullopt when no word can be made anywhere. At bestScoreDifficulty the move is the one
// of FindBestScoringTurn, with bonuses (BonusKind per cell; null means none anywhere).
std::optional<Turn> FindBestTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                 std::span<const std::u16string> usedWords, int difficulty,
                                 const Grid<int32_t>* marks = nullptr, const Grid<int32_t>* bonuses = nullptr);

// FindBestTurn's walk back from each new cell through the reversed-prefix trie, which it runs
// when the index does not use the path search. Needs an index that HasWalkBack().
std::optional<Turn> FindBestTurnWalkingBack(const SearchTries& tries, const Grid<char16_t>& field,
                                            std::span<const std::u16string> usedWords, int difficulty,
                                            const Grid<int32_t>* marks = nullptr,
                                            const Grid<int32_t>* bonuses = nullptr);

// The highest-scoring move (WordScore of its length and the bonus of its new letter's cell); among
// moves of equal score the first in the search order above. Bonuses as for FindBestTurn.
std::optional<Turn> FindBestScoringTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, const Grid<int32_t>* bonuses,
                                        const Grid<int32_t>* marks = nullptr);

}  // namespace LettrixGame
