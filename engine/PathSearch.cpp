// A word on the board is the board's own letters up to the new cell, the new letter, and the
// board's letters after it. The walk starts on every free lettered cell ("before the new cell")
// and on every empty cell with every letter; before the new cell each step may also go onto an
// empty neighbour with any letter the trie allows there, and from then on only onto the board's
// letters. A branch is skipped when even its longest word could not beat the best so far; ties
// are settled by the order FindBestTurn's walk would have met the moves in, so the answer is
// the same move.
#include "engine/PathSearch.h"

#include "engine/Letters.h"
#include "engine/PathTrie.h"
#include "engine/Scoring.h"
#include "engine/VisitMarks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace LettrixGame {
namespace {

constexpr int paddedSide = largestSearchedSide + 2;
constexpr int paddedCells = paddedSide * paddedSide;
constexpr int8_t noLetter = -1;
constexpr int longestWord = 255;  // LengthRange's bytes
// A move's place in the reference walk's order: new cell, letter, then the walk back from the
// new cell and the walk on from it, each as directions + 1 ended by 0 (a shorter walk first).
constexpr int keyBytes = 2 + 2 * (paddedCells + 1);

class PathSearch {
public:
    using NodeId = PathTrie::NodeId;

    PathSearch(const SearchTries& tries, const Grid<char16_t>& field, std::span<const std::u16string> usedWords,
               const Grid<int32_t>* marks, const Grid<int32_t>* bonuses)
        : paths_(tries.index.Paths()), field_(field) {
        assert(field.Width() <= largestSearchedSide && field.Height() <= largestSearchedSide && "board too large");
        assert(tries.index.HasExactLinks() && "the walk reads whole prefixes");
        stride_ = field.Height() + 2;
        const std::array<int, 4> offsets = {-stride_, stride_, -1, 1};
        letters_.fill(noLetter);
        marks_.fill(VisitMark::OnPath);
        for (int x = 0; x < field.Width(); ++x) {
            for (int y = 0; y < field.Height(); ++y) {
                const int cell = CellOf(x, y);
                const char16_t c = field(x, y);
                letters_[cell] = IsBoardLetter(c) ? static_cast<int8_t>(LetterIndex(c)) : noLetter;
                marks_[cell] = marks != nullptr ? (*marks)(x, y) : VisitMark::Free;
                if (c == emptyCell) {
                    emptyCells_.push_back(static_cast<int16_t>(cell));
                    bonusKinds_[cell] = bonuses != nullptr ? (*bonuses)(x, y) : BonusKind::None;
                }
            }
        }
        for (const int16_t cell : emptyCells_) {
            for (const int offset : offsets) {
                if (letters_[cell + offset] != noLetter) {
                    emptyNeighbours_[cell + offset][emptyNeighbourCounts_[cell + offset]++] = cell;
                }
            }
        }
        for (int x = 0; x < field.Width(); ++x) {
            for (int y = 0; y < field.Height(); ++y) {
                const int cell = CellOf(x, y);
                for (const int offset : offsets) {
                    if (letters_[cell + offset] != noLetter) {
                        neighbours_[cell][neighbourCounts_[cell]++] = static_cast<int16_t>(cell + offset);
                    }
                }
            }
        }
        for (int cell = 0; cell < paddedCells; ++cell) {
            for (int k = 0; k < neighbourCounts_[cell]; ++k) lettersAround_[cell] |= 1u << letters_[neighbours_[cell][k]];
        }
        for (int d = 0; d < 4; ++d) directions_[offsets[d] + paddedSide] = static_cast<uint8_t>(d + 1);
        for (const std::u16string& word : usedWords) {
            if (const NodeId node = paths_.WordNode(word); node != PathTrie::noNode) usedNodes_.push_back(node);
        }
        SetLimits();
    }

    std::optional<Turn> Run() {
        for (int x = 0; x < field_.Width(); ++x) {
            for (int y = 0; y < field_.Height(); ++y) {
                const int cell = CellOf(x, y);
                if (letters_[cell] != noLetter) {
                    if (marks_[cell] < VisitMark::Free) continue;
                    if (!paths_.Has(PathTrie::rootId, letters_[cell])) continue;
                    const NodeId node = paths_.Child(PathTrie::rootId, letters_[cell]);
                    if (paths_.At(node).Range().longest < beforeNewLongest_) continue;
                    path_[0] = static_cast<int16_t>(cell);
                    BeforeNew(node, cell, 1);
                } else if (field_(x, y) == emptyCell) {
                    const PathTrie::Node& root = paths_.At(PathTrie::rootId);
                    const uint32_t after = FreeLettersAround(cell);
                    NodeId child = root.FirstChild();
                    for (uint32_t mask = root.mask; mask != 0; mask &= mask - 1) {
                        TryNewLetter(child++, cell, std::countr_zero(mask), 0, after);
                    }
                }
            }
        }
        if (!hasBest_) return std::nullopt;
        return Turn{LetterAt(bestLetter_), bestX_, bestY_, bestWord_};
    }

private:
    int CellOf(int x, int y) const { return (x + 1) * stride_ + (y + 1); }

    // path_[0..depth) spells the node's letters, all the board's own, ending on cell.
    void BeforeNew(NodeId node, int cell, int depth) {
        --marks_[cell];
        const PathTrie::Node& record = paths_.At(node);
        const uint32_t mask = record.mask;
        for (int k = 0; k < neighbourCounts_[cell]; ++k) {
            const int next = neighbours_[cell][k];
            const int8_t letter = letters_[next];
            if ((mask & (1u << letter)) == 0 || marks_[next] < VisitMark::Free) continue;
            const NodeId child = record.FirstChild() + static_cast<uint32_t>(std::popcount(mask & ((1u << letter) - 1u)));
            if (paths_.At(child).Range().longest < beforeNewLongest_) continue;
            path_[depth] = static_cast<int16_t>(next);
            BeforeNew(child, next, depth + 1);
        }
        for (int k = 0; k < emptyNeighbourCounts_[cell]; ++k) {
            const int empty = emptyNeighbours_[cell][k];
            const uint32_t after = FreeLettersAround(empty);
            NodeId child = record.FirstChild();
            for (uint32_t letters = mask; letters != 0; letters &= letters - 1) {
                TryNewLetter(child++, empty, std::countr_zero(letters), depth, after);
            }
        }
        ++marks_[cell];
    }

    // The new letter on the empty cell after path_[0..depth).
    // after: the letters on the free lettered cells around the empty one.
    void TryNewLetter(NodeId node, int cell, int letter, int depth, uint32_t after) {
        const PathTrie::Node& record = paths_.At(node);
        const LengthRange range = record.Range();
        // Ties are worth walking only where the move would come first in the reference order.
        const bool mayTie = !hasBest_ || cell < bestCell_ || (cell == bestCell_ && letter <= bestLetter_);
        const int needed = mayTie ? tyingLongest_[cell] : beatingLongest_[cell];
        if (range.longest < needed) return;
        // Nowhere to go on from the new letter, and the word it ends is not long enough.
        if ((record.mask & after) == 0 && (range.shortest != depth + 1 || depth + 1 < needed)) return;
        newCell_ = cell;
        newDepth_ = depth;
        newLetter_ = letter;
        bonusKind_ = bonusKinds_[cell];
        afterNewLongest_ = needed;
        letters_[cell] = static_cast<int8_t>(letter);
        path_[depth] = static_cast<int16_t>(cell);
        AfterNew(node, range, cell, depth + 1);
        letters_[cell] = noLetter;
    }

    // path_[0..depth) holds the new cell; the rest of the word is the board's own letters.
    void AfterNew(NodeId node, LengthRange range, int cell, int depth) {
        --marks_[cell];
        if (range.shortest == depth) Consider(node, depth);
        const PathTrie::Node& record = paths_.At(node);
        const uint32_t mask = record.mask;
        for (int k = 0; k < neighbourCounts_[cell]; ++k) {
            const int next = neighbours_[cell][k];
            const int8_t letter = letters_[next];
            if ((mask & (1u << letter)) == 0 || marks_[next] < VisitMark::Free) continue;
            const NodeId child = record.FirstChild() + static_cast<uint32_t>(std::popcount(mask & ((1u << letter) - 1u)));
            const PathTrie::Node& childRecord = paths_.At(child);
            const LengthRange childRange = childRecord.Range();
            if (childRange.longest < afterNewLongest_) continue;
            // A child that ends no word long enough and has no letter around its cell is a leaf.
            if ((childRecord.mask & lettersAround_[next]) == 0 &&
                (childRange.shortest != depth + 1 || depth + 1 < afterNewLongest_)) continue;
            path_[depth] = static_cast<int16_t>(next);
            AfterNew(child, childRange, next, depth + 1);
        }
        ++marks_[cell];
    }

    uint32_t FreeLettersAround(int cell) const {
        uint32_t letters = 0;
        for (int k = 0; k < neighbourCounts_[cell]; ++k) {
            const int next = neighbours_[cell][k];
            if (marks_[next] >= VisitMark::Free) letters |= 1u << letters_[next];
        }
        return letters;
    }

    using Key = std::array<uint8_t, keyBytes>;

    int KeyOf(int depth, Key& key) const {
        int n = 0;
        key[n++] = static_cast<uint8_t>(newCell_);
        key[n++] = static_cast<uint8_t>(newLetter_);
        for (int k = newDepth_; k > 0; --k) key[n++] = Direction(path_[k], path_[k - 1]);
        key[n++] = 0;
        for (int k = newDepth_ + 1; k < depth; ++k) key[n++] = Direction(path_[k - 1], path_[k]);
        key[n++] = 0;
        return n;
    }
    uint8_t Direction(int from, int to) const { return directions_[to - from + paddedSide]; }

    void Consider(NodeId node, int length) {
        const int score = WordScore(length, bonusKind_);
        Key key;
        int keyLength = 0;
        if (hasBest_) {
            if (score < bestScore_) return;
            if (score == bestScore_) {
                keyLength = KeyOf(length, key);
                if (std::memcmp(key.data(), bestKey_.data(), static_cast<std::size_t>(std::min(keyLength, bestKeyLength_))) >= 0) return;
            }
        }
        if (std::find(usedNodes_.begin(), usedNodes_.end(), node) != usedNodes_.end()) return;
        if (keyLength == 0) keyLength = KeyOf(length, key);
        hasBest_ = true;
        bestScore_ = score;
        bestKey_ = key;
        bestKeyLength_ = keyLength;
        bestCell_ = newCell_;
        bestLetter_ = newLetter_;
        const int column = newCell_ / stride_ - 1;
        bestX_ = column;
        bestY_ = newCell_ - (column + 1) * stride_ - 1;
        bestWord_.clear();
        for (int k = 0; k < length; ++k) bestWord_.push_back(LetterAt(letters_[path_[k]]));
        SetLimits();
        afterNewLongest_ = tyingLongest_[newCell_];
    }

    // The shortest longest-word a branch needs to beat (or, where it may come first, tie) the best.
    void SetLimits() {
        int widest = longestWord;
        for (const int16_t cell : emptyCells_) {
            beatingLongest_[cell] = static_cast<int16_t>(hasBest_ ? LengthScoring(bestScore_ + 1, bonusKinds_[cell]) : 1);
            tyingLongest_[cell] = static_cast<int16_t>(hasBest_ ? LengthScoring(bestScore_, bonusKinds_[cell]) : 1);
            widest = std::min<int>(widest, tyingLongest_[cell]);
        }
        beforeNewLongest_ = widest;
    }
    // The shortest length whose score in a cell of the kind is at least score (above any word: none).
    static int LengthScoring(int score, int32_t bonusKind) {
        for (int length = 1; length < longestWord; ++length) {
            if (WordScore(length, bonusKind) >= score) return length;
        }
        return longestWord + 1;
    }

    const PathTrie& paths_;
    const Grid<char16_t>& field_;
    int stride_ = 0;
    std::array<int8_t, paddedCells> letters_{};
    std::array<int32_t, paddedCells> marks_{};
    std::array<std::array<int16_t, 4>, paddedCells> neighbours_{};
    std::array<uint8_t, paddedCells> neighbourCounts_{};
    std::array<uint32_t, paddedCells> lettersAround_{};  // of each cell's lettered neighbours
    std::array<std::array<int16_t, 4>, paddedCells> emptyNeighbours_{};
    std::array<uint8_t, paddedCells> emptyNeighbourCounts_{};
    std::array<int32_t, paddedCells> bonusKinds_{};
    std::array<int16_t, paddedCells> beatingLongest_{};
    std::array<int16_t, paddedCells> tyingLongest_{};
    std::array<uint8_t, 2 * paddedSide + 1> directions_{};
    std::vector<int16_t> emptyCells_;
    std::vector<NodeId> usedNodes_;
    std::array<int16_t, paddedCells + 1> path_{};
    int beforeNewLongest_ = 1;
    int afterNewLongest_ = 1;
    int newCell_ = 0;
    int newDepth_ = 0;
    int newLetter_ = 0;
    int32_t bonusKind_ = BonusKind::None;
    bool hasBest_ = false;
    int bestScore_ = 0;
    Key bestKey_{};
    int bestKeyLength_ = 0;
    int bestCell_ = 0;
    int bestLetter_ = 0;
    int bestX_ = 0;
    int bestY_ = 0;
    std::u16string bestWord_;
};

}  // namespace

std::optional<Turn> FindBestTurnByPaths(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, const Grid<int32_t>* marks,
                                        const Grid<int32_t>* bonuses) {
    PathSearch search(tries, field, usedWords, marks, bonuses);
    return search.Run();
}

}  // namespace LettrixGame
