// Small text helpers of the game screen: numbers in labels and word-list lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace LettrixGame {

std::u16string NumberText(int64_t value);
// The number and its noun in the Russian form for it: one for 1, 21, 31 ..., few for 2-4,
// 22-24 ..., many for the rest and for 11-14 ("1 очко", "3 очка", "12 очков"); the sign is kept.
std::u16string CountedText(int64_t count, std::u16string_view one, std::u16string_view few, std::u16string_view many);
// The whole number a label shows; 0 for a label that holds none.
int32_t ParseNumber(std::u16string_view text);
// Line feeds in a text.
int CountLineFeeds(std::u16string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace LettrixGame
