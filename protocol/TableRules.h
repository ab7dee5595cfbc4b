// What the decoders accept from the server's table messages: the board size, letters, bonus
// cells and queue slots. Anything else is refused or dropped here, never written past a grid.
#pragma once
#include "engine/Grid.h"
#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "engine/WireRows.h"
#include "protocol/MessageBodies.h"

#include <cstdint>
#include <string_view>

namespace LettrixGame {

inline constexpr std::int32_t tableBoardSize = 5;
inline constexpr std::int32_t lastServerRow = tableBoardSize - 1;

// A letter as the board stores it: а..я as received, any other code an empty cell.
constexpr char16_t StoredLetter(char16_t c) {
    return IsBoardLetter(c) ? c : emptyCell;
}

// Throws ProtocolError unless the table message's board is 5 by 5.
void RequireTableBoardSize(std::string_view messageName, std::int32_t boardSize);

// bonuses[x, GridRow(r)] = kind; a kind outside 0..6 is stored as -1, a cell outside the grid is
// dropped with a log line.
void PlaceBonus(Grid<std::int32_t>& bonuses, const BonusCell& bonus);

// Puts the move into the first empty slot; false (and a log line) when all 25 are taken.
bool PutInFirstEmptySlot(TurnQueue& queue, Turn turn, std::string_view queueName);

}  // namespace LettrixGame
