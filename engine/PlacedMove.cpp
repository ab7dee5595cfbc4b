// Depth-first search for the word's path over the grid.
#include "engine/PlacedMove.h"

#include "engine/Letters.h"

#include <algorithm>
#include <array>
#include <vector>

namespace LettrixGame {
namespace {

constexpr std::array<std::array<int32_t, 2>, 4> neighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
constexpr std::size_t shortestWord = 2;

bool HasLetterNeighbour(const Grid<char16_t>& field, int32_t x, int32_t y) {
    for (const auto& [dx, dy] : neighbours)
        if (field.Contains(x + dx, y + dy) && field(x + dx, y + dy) != emptyCell) return true;
    return false;
}

struct PathWalk {
    const Grid<char16_t>& field;
    std::u16string_view word;
    int32_t newX, newY;
    std::vector<bool> visited;

    std::size_t Slot(int32_t x, int32_t y) const { return static_cast<std::size_t>(x * field.Height() + y); }

    bool From(int32_t x, int32_t y, std::size_t index, bool passedNew) {
        passedNew = passedNew || (x == newX && y == newY);
        if (index + 1 == word.size()) return passedNew;
        visited[Slot(x, y)] = true;
        bool isFound = false;
        for (const auto& [dx, dy] : neighbours) {
            const int32_t nx = x + dx, ny = y + dy;
            if (field.Contains(nx, ny) && !visited[Slot(nx, ny)] && field(nx, ny) == word[index + 1] &&
                From(nx, ny, index + 1, passedNew)) {
                isFound = true;
                break;
            }
        }
        visited[Slot(x, y)] = false;
        return isFound;
    }
};

}  // namespace

bool HasPathThrough(const Grid<char16_t>& field, int32_t x, int32_t y, std::u16string_view word) {
    if (word.empty()) return false;
    PathWalk walk{field, word, x, y, std::vector<bool>(static_cast<std::size_t>(field.Width() * field.Height()))};
    for (int32_t sx = 0; sx < field.Width(); ++sx)
        for (int32_t sy = 0; sy < field.Height(); ++sy)
            if (field(sx, sy) == word[0] && walk.From(sx, sy, 0, false)) return true;
    return false;
}

MoveFault FindMoveFault(const Grid<char16_t>& field, std::span<const std::u16string> usedWords, int32_t x, int32_t y,
                        char16_t c, std::u16string_view word) {
    if (!field.Contains(x, y)) return MoveFault::OffBoard;
    if (!IsBoardLetter(c)) return MoveFault::NotALetter;
    if (field(x, y) != emptyCell) return MoveFault::CellTaken;
    if (!HasLetterNeighbour(field, x, y)) return MoveFault::NoNeighbour;
    if (word.size() < shortestWord || !IsBoardWord(word)) return MoveFault::MalformedWord;
    if (std::find(usedWords.begin(), usedWords.end(), word) != usedWords.end()) return MoveFault::AlreadyUsed;
    Grid<char16_t> placed = field;
    placed(x, y) = c;
    if (!HasPathThrough(placed, x, y, word)) return MoveFault::NoPath;
    return MoveFault::None;
}

std::string_view MoveFaultName(MoveFault fault) {
    switch (fault) {
        case MoveFault::None: return "none";
        case MoveFault::OffBoard: return "cell off the board";
        case MoveFault::NotALetter: return "not a letter of the board";
        case MoveFault::CellTaken: return "cell already holds a letter";
        case MoveFault::NoNeighbour: return "no letter beside the cell";
        case MoveFault::MalformedWord: return "malformed word";
        case MoveFault::AlreadyUsed: return "word already played";
        case MoveFault::NoPath: return "no path of the word through the new letter";
    }
    return "unknown";
}

}  // namespace LettrixGame
