// The top strengths' move search, walked as words are read: from each word's first letter
// forwards through the forward trie, placing the new letter on the first empty cell the walk
// reaches. Every walk over the board's own letters is shared by all the empty cells and letters
// it can lead to, instead of being walked again for each of them.
#pragma once
#include "engine/Grid.h"
#include "engine/MoveSearch.h"
#include "engine/Turn.h"

#include <optional>
#include <span>
#include <string>

namespace LettrixGame {

// FindBestTurn's move, found by this walk: with cap >= 0 the strength's preferred length (see
// ReplacesBest), otherwise the highest-scoring move with the given bonuses (null: none, which
// makes it the longest word). Among equals the first in FindBestTurn's order. Needs an index
// whose path trie is usable.
std::optional<Turn> FindBestTurnByPaths(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, int cap, const Grid<int32_t>* marks,
                                        const Grid<int32_t>* bonuses);

}  // namespace LettrixGame
