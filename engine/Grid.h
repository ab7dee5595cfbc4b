// A rectangular board grid indexed [x, y]: x the column from the left, y the row from the bottom.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace LettrixGame {

template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(int32_t width, int32_t height, T value = T{})
        : width_(width),
          height_(height),
          cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value) {
        assert(width >= 0 && height >= 0 && "a grid cannot have a negative side");
    }

    // The extent of one index: 0 for x (columns), 1 for y (rows).
    int32_t GetLength(int dimension) const { return dimension == 0 ? width_ : height_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

    T& operator()(int32_t x, int32_t y) { return cells_[Index(x, y)]; }
    const T& operator()(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }

    void Fill(const T& value) { cells_.assign(cells_.size(), value); }
    bool HasShape(int32_t width, int32_t height) const { return width_ == width && height_ == height; }
    bool operator==(const Grid&) const = default;

private:
    std::size_t Index(int32_t x, int32_t y) const {
        assert(Contains(x, y) && "grid index out of range");
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<T> cells_;
};

}  // namespace LettrixGame
