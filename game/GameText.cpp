// Numbers shown in labels are plain ASCII digits, so the conversions need no locale.
#include "game/GameText.h"

#include "engine/Utf.h"

#include <algorithm>

namespace LettrixGame {

// Converts numbers to label text and back, and picks the Russian noun form for a count.
std::u16string NumberText(int64_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

std::u16string CountedText(int64_t count, std::u16string_view one, std::u16string_view few, std::u16string_view many) {
    // The sign is dropped because remainders of a negative number are negative; NumberText still
    // gets the signed count.
    const int64_t n = count < 0 ? -count : count;
    const int64_t lastTwo = n % 100, last = n % 10;
    std::u16string_view noun = many;
    // The last two digits are tested first: 112 ends in 12 and takes many, while 122 ends in 22
    // and takes few.
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) noun = one;
        else if (last >= 2 && last <= 4) noun = few;
    }
    return NumberText(count) + u" " + std::u16string(noun);
}

int32_t ParseNumber(std::u16string_view text) {
    int64_t value = 0;
    bool isNegative = false;
    std::size_t at = 0;
    while (at < text.size() && text[at] == u' ') ++at;
    if (at < text.size() && text[at] == u'-') {
        isNegative = true;
        ++at;
    }
    // Capping at each digit keeps a long run from overflowing. Reading stops at the first other
    // character, so "12 с" gives 12.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - u'0'), INT32_MAX);
    return static_cast<int32_t>(isNegative ? -value : value);
}

int CountLineFeeds(std::u16string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
}

std::string ToUtf8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

}  // namespace LettrixGame
