// Depth-first search for the word's path over the grid.
#include "engine/PlacedMove.h"

#include "engine/Letters.h"

#include <algorithm>
#include <array>

namespace LettrixGame {
namespace {

constexpr std::array<std::array<int32_t, 2>, 4> neighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
constexpr std::size_t shortestWord = 2;

bool HasLetterNeighbour(const Grid<char16_t>& field, int32_t x, int32_t y) {
    for (const auto& [dx, dy] : neighbours)
        if (field.Contains(x + dx, y + dy) && field(x + dx, y + dy) != emptyCell) return true;
    return false;
}

// The walk reads the new cell as holding `placed`, so the board itself need not change.
struct PathWalk {
    const Grid<char16_t>& field;
    std::u16string_view word;
    int32_t newX, newY;
    char16_t placed;
    std::array<bool, 64> visited{};  // boards up to 8 by 8; larger ones are refused before the walk

    // Cells are numbered column by column: on a board 5 high, (2, 3) is slot 13. PathThroughPlaced
    // turns away boards of more than 64 cells, so a slot always fits in visited.
    std::size_t Slot(int32_t x, int32_t y) const { return static_cast<std::size_t>(x * field.Height() + y); }
    char16_t At(int32_t x, int32_t y) const { return x == newX && y == newY ? placed : field(x, y); }

    // Extends a path whose cell (x, y) the caller has already matched to word[index]. passedNew is
    // a copy for each call, so backing out of a branch also forgets that the branch crossed the
    // new cell.
    bool From(int32_t x, int32_t y, std::size_t index, bool passedNew) {
        passedNew = passedNew || (x == newX && y == newY);
        // A fully spelled word counts only if its path crossed the new cell. The return comes
        // before the cell is marked, so there is nothing to undo.
        if (index + 1 == word.size()) return passedNew;
        visited[Slot(x, y)] = true;
        bool isFound = false;
        for (const auto& [dx, dy] : neighbours) {
            const int32_t nx = x + dx, ny = y + dy;
            if (field.Contains(nx, ny) && !visited[Slot(nx, ny)] && At(nx, ny) == word[index + 1] &&
                From(nx, ny, index + 1, passedNew)) {
                isFound = true;
                break;
            }
        }
        // Unmarked after success as well as failure, so another route may use the cell and
        // PathThroughPlaced can start the same walk from the next cell with visited all false.
        visited[Slot(x, y)] = false;
        return isFound;
    }
};

bool PathThroughPlaced(const Grid<char16_t>& field, int32_t x, int32_t y, char16_t placed, std::u16string_view word) {
    // The empty word must go first because word[0] is read below; 64 is the size of visited.
    if (word.empty() || field.Width() * field.Height() > 64) return false;
    PathWalk walk{field, word, x, y, placed};
    // The new letter may stand anywhere in the word, so each cell holding the first letter is
    // tried as a start, not just the new one.
    for (int32_t sx = 0; sx < field.Width(); ++sx)
        for (int32_t sy = 0; sy < field.Height(); ++sy)
            if (walk.At(sx, sy) == word[0] && walk.From(sx, sy, 0, false)) return true;
    return false;
}

}  // namespace

bool HasPathThrough(const Grid<char16_t>& field, int32_t x, int32_t y, std::u16string_view word) {
    // Passing the cell's own letter as the placed one makes the walk read the board as it stands.
    // Contains has to come first, since field(x, y) is read for the argument.
    return field.Contains(x, y) && PathThroughPlaced(field, x, y, field(x, y), word);
}

// The first broken rule is the one reported. The bounds check precedes every read of the cell, and
// the path search, the costliest test, runs only when all the others have passed.
MoveFault FindMoveFault(const Grid<char16_t>& field, std::span<const std::u16string> usedWords, int32_t x, int32_t y,
                        char16_t c, std::u16string_view word) {
    if (!field.Contains(x, y)) return MoveFault::OffBoard;
    if (!IsBoardLetter(c)) return MoveFault::NotALetter;
    if (field(x, y) != emptyCell) return MoveFault::CellTaken;
    if (!HasLetterNeighbour(field, x, y)) return MoveFault::NoNeighbour;
    if (word.size() < shortestWord || !IsBoardWord(word)) return MoveFault::MalformedWord;
    if (std::find(usedWords.begin(), usedWords.end(), word) != usedWords.end()) return MoveFault::AlreadyUsed;
    // A board of more than 64 cells also ends here as NoPath.
    if (!PathThroughPlaced(field, x, y, c, word)) return MoveFault::NoPath;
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
