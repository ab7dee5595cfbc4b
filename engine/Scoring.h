// The bonus kinds a board cell may carry: the record's bonuses grid, the table messages and the
// server's board all use these numbers.
#pragma once
#include <cstdint>

namespace LettrixGame {

namespace BonusKind {
inline constexpr int32_t None = -1;
inline constexpr int32_t MinusThree = 0;  // the kinds index the screen's bonus pictures
inline constexpr int32_t MinusTwo = 1;
inline constexpr int32_t MinusOne = 2;
inline constexpr int32_t PlusOne = 3;
inline constexpr int32_t PlusTwo = 4;
inline constexpr int32_t PlusThree = 5;
inline constexpr int32_t DoubleWord = 6;
inline constexpr int32_t first = MinusThree;
inline constexpr int32_t last = DoubleWord;
inline constexpr int32_t count = last - first + 1;
}  // namespace BonusKind

}  // namespace LettrixGame
