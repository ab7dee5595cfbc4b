// The bonus kinds a board cell may carry (the record's bonuses grid, the table messages and the
// server's board all use these numbers) and the score of a word: the one rule for every side, in
// every mode, in the app and on the server.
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

// The score of a word of the given length whose new letter went on a cell of the given kind: the
// length moved by MinusThree .. PlusThree, or doubled by DoubleWord; None, and any number that is
// not a kind, leave the length. A score may be below zero.
constexpr int32_t WordScore(int32_t length, int32_t bonusKind) {
    switch (bonusKind) {
        case BonusKind::MinusThree: return length - 3;
        case BonusKind::MinusTwo: return length - 2;
        case BonusKind::MinusOne: return length - 1;
        case BonusKind::PlusOne: return length + 1;
        case BonusKind::PlusTwo: return length + 2;
        case BonusKind::PlusThree: return length + 3;
        case BonusKind::DoubleWord: return 2 * length;
        default: return length;
    }
}

}  // namespace LettrixGame
