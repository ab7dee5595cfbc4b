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

// The longest word, or the highest-scoring one when bonuses is not null, with FindBestTurn's
// order among equals (the new cell by column, then row, then the letter, then the walk back from
// the new cell and the walk on from it, each by neighbour order, a shorter walk first). Needs an
// index whose links are exact.
std::optional<Turn> FindBestTurnByPaths(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, const Grid<int32_t>* marks,
                                        const Grid<int32_t>* bonuses);

}  // namespace LettrixGame
