// Positions from seeded self-play of the computer against itself: a fixed, realistic set of
// boards (early, middle and late game) for the benchmarks and for checking the search.
#pragma once
#include "engine/Grid.h"
#include "engine/WordTries.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixGame {

struct SelfPlayPosition {
    Grid<char16_t> field;              // ' ' = empty
    std::vector<std::u16string> used;  // the start word first, then every word played
    int32_t moveNumber = 0;            // moves made since the start word
};

// Plays games on a 5 by 5 board: the start word comes from startList as the game chooses it,
// each move is the computer's at a strength drawn per move. Every position before a move
// is kept, the last one included (where no move was found). The same seed gives the same set.
std::vector<SelfPlayPosition> SelfPlayPositions(const WordTries& tries, std::u16string_view startList, int games,
                                                uint32_t seed);

}  // namespace LettrixGame
