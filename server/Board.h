// The table's board in wire order: board[r][x], row r counted from the top, as the server sends it.
#pragma once
#include "engine/Grid.h"
#include "engine/Letters.h"
#include "engine/WireRows.h"

#include <array>
#include <cstdint>

namespace LettrixServer {

inline constexpr int boardSide = 5;
inline constexpr int8_t noBonus = -1;

using Board = std::array<std::array<char16_t, boardSide>, boardSide>;
using BonusGrid = std::array<std::array<int8_t, boardSide>, boardSide>;

inline bool OnBoard(int32_t r, int32_t x) {
    return r >= 0 && r < boardSide && x >= 0 && x < boardSide;
}

inline Board EmptyBoard() {
    Board board;
    for (auto& row : board) row.fill(LettrixGame::emptyCell);
    return board;
}

// The engine's grid is [x, y] with y = 0 the bottom row: y = GridRow(r).
inline LettrixGame::Grid<char16_t> ToEngineGrid(const Board& board) {
    LettrixGame::Grid<char16_t> field(boardSide, boardSide, LettrixGame::emptyCell);
    for (int r = 0; r < boardSide; ++r) {
        for (int x = 0; x < boardSide; ++x) field(x, LettrixGame::GridRow(r)) = board[r][x];
    }
    return field;
}

}  // namespace LettrixServer
