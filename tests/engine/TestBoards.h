// Small helpers for engine tests: boards from text, word lists fed to the shared record.
#pragma once
#include "engine/Grid.h"
#include "engine/Lettrix.h"
#include "engine/Turn.h"
#include "engine/Utf.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixGame::Testing {

// Five rows, the top row first, '.' for an empty cell: the command-line engine's notation.
inline Grid<char16_t> BoardFromRows(std::u16string_view rows) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = rows.find(u'/', start);
        lines.push_back(rows.substr(start, slash == std::u16string_view::npos ? rows.npos : slash - start));
        if (slash == std::u16string_view::npos) break;
        start = slash + 1;
    }
    const auto height = static_cast<int32_t>(lines.size());
    const auto width = static_cast<int32_t>(lines.front().size());
    Grid<char16_t> field(width, height, u' ');
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t x = 0; x < width; ++x) {
            const char16_t c = lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)];
            field(x, height - 1 - row) = c == u'.' ? u' ' : c;
        }
    }
    return field;
}

// Feeds a list to the record's tries as the app does, leaving it in dict.
inline void FeedList(std::u16string_view list) {
    Lettrix::dict = std::u16string(list);
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
}

inline void SetUsedWords(const std::vector<std::u16string>& used) {
    for (std::size_t k = 0; k < used.size(); ++k) Lettrix::words[k] = used[k];
    Lettrix::lastWord = static_cast<int32_t>(used.size()) - 1;
}

}  // namespace LettrixGame::Testing

namespace LettrixGame {

// Readable failure messages for moves.
inline void PrintTo(const Turn& turn, std::ostream* out) {
    *out << "Turn{" << Utf16ToUtf8(std::u16string(1, turn.c)) << ", " << turn.i << ", " << turn.j << ", "
         << Utf16ToUtf8(turn.wrd) << "}";
}

}  // namespace LettrixGame
