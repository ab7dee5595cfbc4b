// Small text helpers of the game screen: numbers in labels and word-list lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace LettrixGame {

std::u16string NumberText(int64_t value);
// The whole number a label shows; 0 for a label that holds none.
int32_t ParseNumber(std::u16string_view text);
// Line feeds in a text.
int CountLineFeeds(std::u16string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace LettrixGame
