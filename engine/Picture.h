// A decoded image ready to draw: 8-bit RGBA rows, top row first.
#pragma once
#include <cstdint>
#include <vector>

namespace LettrixGame {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    bool operator==(const Picture&) const = default;
};

}  // namespace LettrixGame
