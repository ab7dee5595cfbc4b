// Move checks by depth-first search over the 5 by 5 board.
#include "server/MoveCheck.h"

#include <algorithm>
#include <array>
#include <bit>

namespace LettrixServer {
namespace {

using LettrixGame::emptyCell;
using LettrixGame::IsBoardLetter;
using LettrixGame::Trie;

constexpr std::array<std::array<int, 2>, 4> neighbours{{{0, -1}, {0, 1}, {1, 0}, {-1, 0}}};

bool HasLetterNeighbour(const Board& board, int32_t r, int32_t x) {
    for (const auto& [dr, dx] : neighbours) {
        if (OnBoard(r + dr, x + dx) && board[r + dr][x + dx] != emptyCell) return true;
    }
    return false;
}

bool IsUsed(std::span<const std::u16string> usedWords, std::u16string_view word) {
    return std::find(usedWords.begin(), usedWords.end(), word) != usedWords.end();
}

struct PathWalk {
    const Board& board;
    std::u16string_view word;
    int32_t newR, newX;
    std::array<std::array<bool, boardSide>, boardSide> visited{};

    bool From(int32_t r, int32_t x, std::size_t index, bool passedNew) {
        passedNew = passedNew || (r == newR && x == newX);
        if (index + 1 == word.size()) return passedNew;
        visited[r][x] = true;
        for (const auto& [dr, dx] : neighbours) {
            const int32_t nr = r + dr, nx = x + dx;
            if (OnBoard(nr, nx) && !visited[nr][nx] && board[nr][nx] == word[index + 1] &&
                From(nr, nx, index + 1, passedNew)) {
                visited[r][x] = false;
                return true;
            }
        }
        visited[r][x] = false;
        return false;
    }
};

// Walks every path through the trie; succeeds at the first unused word that passes the new cell.
struct AnyWordWalk {
    const Trie& trie;
    const Board& board;
    std::span<const std::u16string> usedWords;
    int32_t newR, newX;
    std::array<std::array<bool, boardSide>, boardSide> visited{};
    std::u16string spelt;
    std::u16string found;  // the word, once one is found

    bool From(int32_t r, int32_t x, Trie::NodeId parent, bool passedNew) {
        const Trie::NodeId node = trie.Child(parent, LettrixGame::LetterIndex(board[r][x]));
        if (node == Trie::noNode) return false;
        passedNew = passedNew || (r == newR && x == newX);
        spelt.push_back(board[r][x]);
        visited[r][x] = true;
        bool isFound = passedNew && spelt.size() >= shortestWord && trie.IsTerminal(node) && !IsUsed(usedWords, spelt);
        if (isFound) found = spelt;
        for (std::size_t k = 0; !isFound && k < neighbours.size(); ++k) {
            const int32_t nr = r + neighbours[k][0], nx = x + neighbours[k][1];
            if (OnBoard(nr, nx) && !visited[nr][nx] && board[nr][nx] != emptyCell)
                isFound = From(nr, nx, node, passedNew);
        }
        visited[r][x] = false;
        spelt.pop_back();
        return isFound;
    }
};

// The end test's walk: every path of the board through the trie, with one empty cell standing
// for any letter the trie allows where the path reaches it. A path that never reaches that cell
// is walked once, not once for each of the 32 letters the cell could take.
struct OpenCellWalk {
    const Trie& trie;
    Board& board;  // the open cell holds a letter only while a path passes through it
    std::span<const std::u16string> usedWords;
    int32_t openR, openX;
    std::array<std::array<bool, boardSide>, boardSide> visited{};
    std::u16string spelt;
    std::optional<FoundMove> found;  // once one is found: the open cell's letter and the word

    // The path has just spelt the letter of (r, x), reaching node.
    bool Step(int32_t r, int32_t x, Trie::NodeId node, bool passedOpen) {
        spelt.push_back(board[r][x]);
        visited[r][x] = true;
        bool isFound = passedOpen && spelt.size() >= shortestWord && trie.IsTerminal(node) && !IsUsed(usedWords, spelt);
        if (isFound) found = FoundMove{openR, openX, board[openR][openX], spelt};
        for (std::size_t k = 0; !isFound && k < neighbours.size(); ++k) {
            const int32_t nr = r + neighbours[k][0], nx = x + neighbours[k][1];
            if (!OnBoard(nr, nx) || visited[nr][nx]) continue;
            if (nr == openR && nx == openX) {
                isFound = Open(node);
            } else if (board[nr][nx] != emptyCell) {
                const Trie::NodeId child = trie.Child(node, LettrixGame::LetterIndex(board[nr][nx]));
                if (child != Trie::noNode) isFound = Step(nr, nx, child, passedOpen);
            }
        }
        visited[r][x] = false;
        spelt.pop_back();
        return isFound;
    }

    // The path enters the open cell from parent: each letter the trie has there in turn.
    bool Open(Trie::NodeId parent) {
        for (uint32_t mask = trie.LetterMask(parent); mask != 0; mask &= mask - 1) {
            const int letter = std::countr_zero(mask);
            board[openR][openX] = LettrixGame::LetterAt(letter);
            const bool isFound = Step(openR, openX, trie.Child(parent, letter), true);
            board[openR][openX] = emptyCell;
            if (isFound) return true;
        }
        return false;
    }
};

}  // namespace

bool HasPathThrough(const Board& board, int32_t r, int32_t x, std::u16string_view word) {
    if (word.empty()) return false;
    PathWalk walk{board, word, r, x, {}};
    for (int32_t sr = 0; sr < boardSide; ++sr) {
        for (int32_t sx = 0; sx < boardSide; ++sx) {
            if (board[sr][sx] == word[0] && walk.From(sr, sx, 0, false)) return true;
        }
    }
    return false;
}

MoveVerdict CheckMove(const Board& board, std::span<const std::u16string> usedWords, const WordCheck& wordList,
                      int32_t r, int32_t x, char16_t c, std::u16string_view word) {
    if (!OnBoard(r, x) || !IsBoardLetter(c)) return MoveVerdict::Illegal;
    if (word.size() < shortestWord || word.size() > longestWord || !LettrixGame::IsBoardWord(word))
        return MoveVerdict::Illegal;
    if (board[r][x] != emptyCell || !HasLetterNeighbour(board, r, x)) return MoveVerdict::Illegal;
    if (IsUsed(usedWords, word)) return MoveVerdict::AlreadyUsed;
    if (!wordList.Contains(word)) return MoveVerdict::NotInList;
    Board placed = board;
    placed[r][x] = c;
    if (!HasPathThrough(placed, r, x, word)) return MoveVerdict::NoPath;
    return MoveVerdict::Accepted;
}

std::optional<FoundMove> FirstMove(const Trie& forward, const Board& board, std::span<const std::u16string> usedWords) {
    Board placed = board;
    for (int32_t r = 0; r < boardSide; ++r) {
        for (int32_t x = 0; x < boardSide; ++x) {
            if (board[r][x] != emptyCell || !HasLetterNeighbour(board, r, x)) continue;
            for (int letter = 0; letter < LettrixGame::letterCount; ++letter) {
                placed[r][x] = LettrixGame::LetterAt(letter);
                AnyWordWalk walk{forward, placed, usedWords, r, x, {}, {}, {}};
                for (int32_t sr = 0; sr < boardSide; ++sr) {
                    for (int32_t sx = 0; sx < boardSide; ++sx) {
                        if (placed[sr][sx] != emptyCell && walk.From(sr, sx, Trie::rootId, false)) {
                            return FoundMove{r, x, placed[r][x], walk.found};
                        }
                    }
                }
            }
            placed[r][x] = emptyCell;
        }
    }
    return std::nullopt;
}

namespace {

// Whether known is still a move on board: the same rules as CheckMove, with the word known to be
// one of the trie's.
bool IsStillAMove(const Board& board, std::span<const std::u16string> usedWords, const FoundMove& known) {
    if (!OnBoard(known.r, known.x) || board[known.r][known.x] != emptyCell) return false;
    if (!HasLetterNeighbour(board, known.r, known.x) || IsUsed(usedWords, known.word)) return false;
    Board placed = board;
    placed[known.r][known.x] = known.c;
    return HasPathThrough(placed, known.r, known.x, known.word);
}

// The end test's search, from the last cell backwards; the move it finds, if any.
std::optional<FoundMove> FindAnyMove(const Trie& forward, const Board& board, std::span<const std::u16string> usedWords) {
    // The same question as FirstMove, but when there is no move (every game's last test) it has
    // to try everything, and then walking each path once per letter of the open cell dominates.
    Board placed = board;
    for (int32_t r = boardSide - 1; r >= 0; --r) {
        for (int32_t x = boardSide - 1; x >= 0; --x) {
            if (board[r][x] != emptyCell || !HasLetterNeighbour(board, r, x)) continue;
            OpenCellWalk walk{forward, placed, usedWords, r, x, {}, {}, {}};
            for (int32_t sr = 0; sr < boardSide; ++sr) {
                for (int32_t sx = 0; sx < boardSide; ++sx) {
                    bool isFound = false;
                    if (sr == r && sx == x) {
                        isFound = walk.Open(Trie::rootId);
                    } else if (board[sr][sx] != emptyCell) {
                        const Trie::NodeId first = forward.Child(Trie::rootId, LettrixGame::LetterIndex(board[sr][sx]));
                        isFound = first != Trie::noNode && walk.Step(sr, sx, first, false);
                    }
                    if (isFound) return walk.found;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool AnyMoveExists(const Trie& forward, const Board& board, std::span<const std::u16string> usedWords) {
    return FindAnyMove(forward, board, usedWords).has_value();
}

bool AnyMoveExists(const Trie& forward, const Board& board, std::span<const std::u16string> usedWords,
                   std::optional<FoundMove>& known) {
    if (known && IsStillAMove(board, usedWords, *known)) return true;
    known = FindAnyMove(forward, board, usedWords);
    return known.has_value();
}

}  // namespace LettrixServer
