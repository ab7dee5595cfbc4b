// The highest score one move can make, found the slow way: every word of the list on every empty
// cell that has a letter beside it, each of the word's letters tried there, the path checked by the
// move rules. The judge of the fast best-scoring search in the engine and the game review tests.
#pragma once
#include "engine/Grid.h"
#include "engine/Letters.h"
#include "engine/PlacedMove.h"
#include "engine/Scoring.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LettrixGame::Testing {

// The words of a list text, one a line.
inline std::vector<std::u16string> ListWords(std::u16string_view text) {
    std::vector<std::u16string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        if (!line.empty()) words.emplace_back(line);
        start = end + 1;
    }
    return words;
}

// The best score, or nullopt when no move exists.
inline std::optional<int32_t> BruteForceBestScore(const std::vector<std::u16string>& list, const Grid<char16_t>& field,
                                                  const Grid<int32_t>* bonuses, std::span<const std::u16string> used) {
    std::optional<int32_t> best;
    for (const std::u16string& word : list) {
        if (word.size() < 2 || std::find(used.begin(), used.end(), word) != used.end()) continue;
        for (int32_t x = 0; x < field.Width(); ++x) {
            for (int32_t y = 0; y < field.Height(); ++y) {
                if (field(x, y) != emptyCell) continue;
                const int32_t kind = bonuses != nullptr ? (*bonuses)(x, y) : BonusKind::None;
                const int32_t score = WordScore(static_cast<int32_t>(word.size()), kind);
                if (best && score <= *best) continue;
                for (const char16_t c : word) {
                    if (FindMoveFault(field, used, x, y, c, word) != MoveFault::None) continue;
                    best = score;
                    break;
                }
            }
        }
    }
    return best;
}

}  // namespace LettrixGame::Testing
