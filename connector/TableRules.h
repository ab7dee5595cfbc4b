// What the decoders accept from the server's table messages: the board size, letters, bonus
// cells and queue slots. Anything else is refused or dropped here, never written past a grid.
#pragma once
#include "engine/Grid.h"
#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "engine/WireRows.h"
#include "protocol/MessageBodies.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace LettrixGame {

inline constexpr std::int32_t tableBoardSize = 5;
inline constexpr std::int32_t lastServerRow = tableBoardSize - 1;

// A letter as the board stores it: а..я as received, any other code an empty cell.
constexpr char16_t StoredLetter(char16_t c) {
    return IsBoardLetter(c) ? c : emptyCell;
}

// The board of a table message, laid into the grid, when it is well formed: 5 by 5, with the
// start word's five letters along the middle row (and, for a new table, nothing else). Else
// nullopt and a log line naming the message; nothing of the message is applied then.
// letterAt(x, y) gives the letter the message holds for a cell, as received.
std::optional<Grid<char16_t>> WellFormedBoard(std::string_view messageName, std::int32_t boardSize,
                                              std::size_t letterCount, bool isNewTable,
                                              const std::function<char16_t(std::int32_t x, std::int32_t y)>& letterAt);

// bonuses[x, GridRow(r)] = kind; a kind outside 0..6 is stored as -1, a cell outside the grid is
// dropped with a log line.
void PlaceBonus(Grid<std::int32_t>& bonuses, const BonusCell& bonus);

// Puts the move into the first empty slot; false (and a log line) when all 25 are taken.
bool PutInFirstEmptySlot(TurnQueue& queue, Turn turn, std::string_view queueName);

}  // namespace LettrixGame
