// The board's rows in two orders: the record's grids count them from the bottom (y = 0 is the
// bottom row, as the screen draws it), the server and its table messages from the top (r = 0 is
// the top row). The server's board is always 5 by 5.
#pragma once
#include <cstdint>

namespace LettrixGame {

inline constexpr int32_t wireBoardSide = 5;

// The wire's row r of the grid's row y; the same mirror turns r back into y.
constexpr int32_t WireRow(int32_t gridRow) {
    return wireBoardSide - 1 - gridRow;
}
constexpr int32_t GridRow(int32_t wireRow) {
    return WireRow(wireRow);
}

}  // namespace LettrixGame
