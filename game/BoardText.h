// Boards as text in the game's files: rows from the top joined by '/', one character a cell, as
// the engine's command line writes them.
#pragma once
#include "engine/Grid.h"
#include "engine/Letters.h"
#include "engine/Scoring.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixGame {

// The parts of text between separators; none for an empty text.
inline std::vector<std::u16string_view> SplitText(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

template <typename T, typename Cell>
std::u16string BoardRows(const Grid<T>& grid, Cell cell) {
    std::u16string text;
    for (int32_t y = grid.Height() - 1; y >= 0; --y) {
        if (!text.empty()) text += u'/';
        for (int32_t x = 0; x < grid.Width(); ++x) text += cell(grid(x, y));
    }
    return text;
}

// A square grid from rows; nothing when a row is missing, short or holds a cell `read` refuses.
template <typename T, typename Read>
std::optional<Grid<T>> ParseBoardRows(std::u16string_view text, Read read) {
    const std::vector<std::u16string_view> rows = SplitText(text, u'/');
    const auto size = static_cast<int32_t>(rows.size());
    if (size < 3 || size > 9) return std::nullopt;
    Grid<T> grid(size, size);
    for (int32_t row = 0; row < size; ++row) {
        if (static_cast<int32_t>(rows[static_cast<std::size_t>(row)].size()) != size) return std::nullopt;
        for (int32_t x = 0; x < size; ++x) {
            const std::optional<T> cell = read(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)]);
            if (!cell) return std::nullopt;
            grid(x, size - 1 - row) = *cell;
        }
    }
    return grid;
}

// The letters ('.' an empty cell) and the bonus kinds ('.' none, else the kind's digit).
inline std::u16string FieldRows(const Grid<char16_t>& field) {
    return BoardRows(field, [](char16_t c) { return c == emptyCell ? u'.' : c; });
}

inline std::u16string BonusRows(const Grid<int32_t>& bonuses) {
    return BoardRows(bonuses, [](int32_t k) { return k == BonusKind::None ? u'.' : static_cast<char16_t>(u'0' + k); });
}

inline std::optional<Grid<char16_t>> ParseFieldRows(std::u16string_view text) {
    return ParseBoardRows<char16_t>(text, [](char16_t c) -> std::optional<char16_t> {
        if (c == u'.') return emptyCell;
        if (IsBoardLetter(c)) return c;
        return std::nullopt;
    });
}

inline std::optional<Grid<int32_t>> ParseBonusRows(std::u16string_view text) {
    return ParseBoardRows<int32_t>(text, [](char16_t c) -> std::optional<int32_t> {
        if (c == u'.') return BonusKind::None;
        const int32_t kind = c - u'0';
        if (kind >= BonusKind::first && kind <= BonusKind::last) return kind;
        return std::nullopt;
    });
}

}  // namespace LettrixGame
