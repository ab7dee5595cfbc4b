// Playing the board from a hardware keyboard: which board letter a typed character stands for,
// and the path on the board that a typed word takes.
#pragma once
#include "engine/Grid.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace LettrixGame {

struct BoardCell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const BoardCell&) const = default;
};

// The board letter (а..я) for a typed character: a Cyrillic letter of either case as it is,
// "ё" as "е" (the word lists have no "ё"); a Latin letter, and the punctuation keys that hold
// letters in the Russian layout, as the letter at the same place of a ЙЦУКЕН keyboard (q й,
// w ц, ..., [ х, ] ъ, ; ж, ' э, , б, . ю, ` е). Nothing for any other character.
std::optional<char16_t> BoardLetterOf(char16_t typed);

// A path of orthogonal neighbours, each cell once, that spells `word` on `field`: the first
// one through `through` when there is one, else the first at all; nothing when none spells it.
// Paths are tried from the start cells in column order, then row, and onward to the left,
// right, lower and upper neighbour, as the opponent's word is traced.
std::optional<std::vector<BoardCell>> FindWordPath(const Grid<char16_t>& field, std::u16string_view word,
                                                   std::optional<BoardCell> through);

// The cell the arrow step (dx, dy) leads to, staying on a board of `size` cells a side.
BoardCell StepCursor(BoardCell at, int32_t dx, int32_t dy, int32_t size);

}  // namespace LettrixGame
