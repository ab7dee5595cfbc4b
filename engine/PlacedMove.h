// The rules one move must keep on the board as it stands, without the dictionary: the cell, the
// letter, the neighbour, the used words and a path of the word through the new letter. The app
// checks the server's moves with them before it shows one.
#pragma once
#include "engine/Grid.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace LettrixGame {

enum class MoveFault {
    None,
    OffBoard,       // the cell is outside the grid
    NotALetter,     // the letter is not one of а..я
    CellTaken,      // the cell already holds a letter
    NoNeighbour,    // no letter beside the cell
    MalformedWord,  // shorter than two letters, or not all letters а..я
    AlreadyUsed,    // played before in this game
    NoPath,         // no path of distinct neighbouring cells spells it through the new letter
};

// The fault of placing c at (x, y) of field and claiming word; None when the move keeps the rules.
MoveFault FindMoveFault(const Grid<char16_t>& field, std::span<const std::u16string> usedWords, int32_t x, int32_t y,
                        char16_t c, std::u16string_view word);

// True when some path of distinct, orthogonally adjacent cells spells word and passes (x, y).
bool HasPathThrough(const Grid<char16_t>& field, int32_t x, int32_t y, std::u16string_view word);

// A short English name of the fault, for log lines.
std::string_view MoveFaultName(MoveFault fault);

}  // namespace LettrixGame
