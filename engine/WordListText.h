// The word-list text: one word per line, every line ended by a line feed.
#pragma once
#include <cstddef>
#include <string_view>

namespace LettrixGame {

// Calls visit(line) for each line, without its line feed. A last line that lacks its line feed
// still counts as a line, so a list saved without the final LF loses no word.
template <typename Visit>
void ForEachLine(std::u16string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace LettrixGame
