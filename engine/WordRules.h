// The word check of a traced word, the start word of an offline game and the rank names, on
// explicit state.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace LettrixGame {

// True when the word is not among the used words and some line of the list equals it exactly.
bool IsPlayableWord(std::u16string_view listText, std::span<const std::u16string> usedWords, std::u16string_view word);

// A uniform integer in [first, last], both included.
using UniformInt = std::function<int32_t(int32_t first, int32_t last)>;

// The first line of the given length, replaced by each later one of that length with probability
// 1/500 (a draw of 0..499 that comes out 1). nullopt when no line has that length.
std::optional<std::u16string> ChooseStartWord(std::u16string_view listText, int32_t length, const UniformInt& uniform);

// The rank name for an experience total.
std::u16string RankName(int32_t exp);

}  // namespace LettrixGame
