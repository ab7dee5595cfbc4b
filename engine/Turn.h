// One move: the letter placed, its cell and the word claimed.
#pragma once
#include <cstdint>
#include <string>

namespace LettrixGame {

struct Turn {
    char16_t c = u'\0';  // the letter placed; '*' marks a no-op the client controller ignores
    int32_t i = 0;       // the cell: column from the left
    int32_t j = 0;       //           row from the bottom
    std::u16string wrd;  // the word; "..." marks a skipped move
    bool operator==(const Turn&) const = default;
};

inline constexpr std::u16string_view skipMarker = u"...";

}  // namespace LettrixGame
