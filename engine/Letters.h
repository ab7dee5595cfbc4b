// The alphabet of the board: the 32 lower-case Cyrillic letters а (U+0430) to я (U+044F).
#pragma once
#include <cstdint>
#include <string_view>

namespace LettrixGame {

inline constexpr char16_t firstLetter = u'а';
inline constexpr char16_t lastLetter = u'я';
inline constexpr int letterCount = 32;
inline constexpr char16_t emptyCell = u' ';

constexpr bool IsBoardLetter(char16_t c) {
    return c >= firstLetter && c <= lastLetter;
}

// 0 for а .. 31 for я; only meaningful for board letters.
constexpr int LetterIndex(char16_t c) {
    return c - firstLetter;
}
constexpr char16_t LetterAt(int index) {
    return static_cast<char16_t>(firstLetter + index);
}

constexpr bool IsBoardWord(std::u16string_view word) {
    for (const char16_t c : word) {
        if (!IsBoardLetter(c)) return false;
    }
    return true;
}

}  // namespace LettrixGame
