// A word on the board is the board's own letters up to the new cell, the new letter, and the
// board's letters after it. The walk starts on every free lettered cell ("before the new cell")
// and on every empty cell with every letter; before the new cell each step may also go onto an
// empty neighbour with any letter the trie allows there, and from then on only onto the board's
// letters. A branch is skipped when even its best word could not beat the best so far; ties are
// settled by the order FindBestTurn's reference walk meets the moves in, so the answer is the
// same move.
//
// Every move gets a rank, higher is better: by score, its score; at a capped strength, a word
// up to the cap above any longer one, longer words up to the cap above shorter ones and shorter
// ones above longer ones past it. A branch is walked when the best rank among the lengths below
// it reaches the rank it needs: the best's (a tie, where the move could come first) or one more.
#include "engine/PathSearch.h"

#include "engine/Letters.h"
#include "engine/PathTrie.h"
#include "engine/Scoring.h"
#include "engine/VisitMarks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace LettrixGame {
namespace {

constexpr int paddedSide = largestSearchedSide + 2;
constexpr int paddedCells = paddedSide * paddedSide;
constexpr int8_t noLetter = -1;
// The padding's corner: never lettered, never free. A missing neighbour points here.
constexpr int16_t outside = 0;
// A move's place in the reference walk's order: new cell, letter, then the walk back from the
// new cell and the walk on from it, each as directions + 1 ended by 0 (a shorter walk first).
constexpr int keyBytes = 2 + 2 * (paddedCells + 1);
constexpr int anyRank = INT_MIN / 2;
constexpr int noRank = INT_MAX / 2;
constexpr int capBase = 1000;  // ranks at a capped strength sit around it

template <bool isCapped>
class PathSearch {
public:
    using NodeId = PathTrie::NodeId;

    PathSearch(const SearchTries& tries, const Grid<char16_t>& field, std::span<const std::u16string> usedWords,
               int cap, const Grid<int32_t>* marks, const Grid<int32_t>* bonuses)
        : paths_(tries.index.Paths()),
          usedWords_(usedWords),
          width_(field.Width()),
          height_(field.Height()),
          cap_(cap) {
        assert(width_ <= largestSearchedSide && height_ <= largestSearchedSide && "board too large");
        stride_ = height_ + 2;
        const std::array<int, 4> offsets = {-stride_, stride_, -1, 1};  // left, right, below, above
        letters_.fill(noLetter);
        marks_.fill(VisitMark::OnPath);
        isEmpty_.fill(false);
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                const int cell = CellOf(x, y);
                const char16_t c = field(x, y);
                letters_[cell] = IsBoardLetter(c) ? static_cast<int8_t>(LetterIndex(c)) : noLetter;
                marks_[cell] = marks != nullptr ? (*marks)(x, y) : VisitMark::Free;
                if (c == emptyCell) {
                    isEmpty_[cell] = true;
                    emptyCells_[emptyCount_++] = static_cast<int16_t>(cell);
                    bonusKinds_[cell] = bonuses != nullptr ? (*bonuses)(x, y) : BonusKind::None;
                }
            }
        }
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                const int cell = CellOf(x, y);
                uint32_t around = 0;
                int empties = 0;
                for (int k = 0; k < 4; ++k) {
                    const int next = cell + offsets[static_cast<std::size_t>(k)];
                    const bool isLettered = letters_[next] != noLetter;
                    steps_[cell][k] = isLettered ? static_cast<int16_t>(next) : outside;
                    stepLetters_[cell][k] = isLettered ? letters_[next] : 0;
                    if (isLettered) around |= 1u << letters_[next];
                    if (isEmpty_[next]) emptySteps_[cell][empties++] = static_cast<int16_t>(next);
                }
                lettersAround_[cell] = around;
                emptyStepCounts_[cell] = static_cast<uint8_t>(empties);
            }
        }
        for (int d = 0; d < 4; ++d)
            directions_[offsets[static_cast<std::size_t>(d)] + paddedSide] = static_cast<uint8_t>(d + 1);
        SetLimits();
    }

    std::optional<Turn> Run() {
        // Words that begin with the new letter first, cell by cell in the reference order: at a
        // capped strength the first word of the cap's length closes every later cell at once.
        for (int k = 0; k < emptyCount_; ++k) PlaceNewLetters(PathTrie::rootId, emptyCells_[k], 0);
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                const int cell = CellOf(x, y);
                if (letters_[cell] == noLetter || marks_[cell] < VisitMark::Free ||
                    !paths_.Has(PathTrie::rootId, letters_[cell]))
                    continue;
                const NodeId node = paths_.Child(PathTrie::rootId, letters_[cell]);
                if (!Reaches(paths_.At(node).Range(1), beforeNewNeed_)) continue;
                path_[0] = static_cast<int16_t>(cell);
                BeforeNew(node, cell, 1);
            }
        }
        if (!hasBest_) return std::nullopt;
        return Turn{LetterAt(bestLetter_), bestX_, bestY_, bestWord_};
    }

private:
    int CellOf(int x, int y) const { return (x + 1) * stride_ + (y + 1); }

    // The best rank among the word lengths of the range reaches need.
    bool Reaches(LengthRange range, int need) const {
        if constexpr (isCapped) {
            const int best =
                range.shortest <= cap_ ? capBase + std::min<int>(range.longest, cap_) : capBase - range.shortest;
            return best >= need;
        } else {
            return range.longest >= need;
        }
    }
    // A word of this length ending here reaches need.
    bool EndsAt(int length, int need) const {
        if constexpr (isCapped) return RankOf(length) >= need;
        else return length >= need;
    }
    int RankOf(int length) const {
        if constexpr (isCapped) return length <= cap_ ? capBase + length : capBase - length;
        else return WordScore(length, bonusKind_);
    }

    // The free lettered neighbours of cell whose letters the node has children for: bit k for
    // the k-th neighbour in visiting order. Worked out without a branch per neighbour, since
    // which ones pass is different at every step.
    uint32_t StepsFrom(uint32_t mask, int cell) const {
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t hasLetter = (mask >> stepLetters_[cell][k]) & 1u;
            const uint32_t isFree = marks_[steps_[cell][k]] >= VisitMark::Free ? 1u : 0u;
            bits |= (hasLetter & isFree) << k;
        }
        return bits;
    }

    // path_[0..depth) spells the node's letters, all the board's own, ending on cell.
    void BeforeNew(NodeId node, int cell, int depth) {
        // Once a capped strength's best is unbeatable, only the cells still open are worth
        // reaching, and a word of the cap's length reaches only so far.
        if constexpr (isCapped) {
            if (isBestUnbeatable_ && distanceToOpen_[cell] > cap_ - depth) return;
        }
        --marks_[cell];
        const PathTrie::Node record = paths_.At(node);
        for (uint32_t bits = StepsFrom(record.mask, cell); bits != 0; bits &= bits - 1) {
            const int k = std::countr_zero(bits);
            const int next = steps_[cell][k];
            const NodeId child = paths_.Child(node, stepLetters_[cell][k]);
            if (!Reaches(paths_.At(child).Range(depth + 1), beforeNewNeed_)) continue;
            path_[depth] = static_cast<int16_t>(next);
            BeforeNew(child, next, depth + 1);
        }
        for (int k = 0; k < emptyStepCounts_[cell]; ++k) PlaceNewLetters(node, emptySteps_[cell][k], depth);
        ++marks_[cell];
    }

    // Each letter the node has a child for, on the empty cell after path_[0..depth).
    void PlaceNewLetters(NodeId node, int cell, int depth) {
        if (tieLetters_[cell] < 0 && isBestUnbeatable_) return;
        const PathTrie::Node record = paths_.At(node);
        uint32_t after = 0;  // the letters on the free lettered cells around the empty one
        for (uint32_t bits = StepsFrom(~0u, cell); bits != 0; bits &= bits - 1) {
            after |= 1u << stepLetters_[cell][std::countr_zero(bits)];
        }
        // The letters worth walking, found first without a branch per letter.
        const int tieLetters = tieLetters_[cell];
        const int tyingNeed = tyingNeed_[cell];
        const int beatingNeed = beatingNeed_[cell];
        uint32_t worth = 0;
        if (depth <= PathTrie::leadDepth) {
            // The first nodes, which meet every empty cell: the letters that may be worth it are
            // read from their leads, and tried one by one below.
            std::array<int8_t, PathTrie::leadDepth> first{};
            for (int k = 0; k < depth; ++k) first[static_cast<std::size_t>(k)] = letters_[path_[k]];
            const PathTrie::Leads& leads = paths_.LeadsAfter(first.data(), depth);
            worth = leads.ends;
            for (uint32_t rest = after; rest != 0; rest &= rest - 1) worth |= leads.before[std::countr_zero(rest)];
        } else {
            NodeId child = record.FirstChild();
            for (uint32_t rest = record.mask; rest != 0; rest &= rest - 1, ++child) {
                const int letter = std::countr_zero(rest);
                const int need = letter <= tieLetters ? tyingNeed : beatingNeed;
                worth |= (MayPlace(paths_.At(child), need, depth, after) ? 1u : 0u) << letter;
            }
        }
        for (; worth != 0; worth &= worth - 1) {
            const int letter = std::countr_zero(worth);
            const NodeId placed = paths_.Child(node, letter);
            // The best may have changed since the letter was found worth walking.
            if (!MayPlace(paths_.At(placed), Need(cell, letter), depth, after)) continue;
            newCell_ = cell;
            newDepth_ = depth;
            newLetter_ = letter;
            bonusKind_ = bonusKinds_[cell];
            afterNewNeed_ = Need(cell, letter);
            letters_[cell] = static_cast<int8_t>(letter);
            path_[depth] = static_cast<int16_t>(cell);
            const PathTrie::Node placedRecord = paths_.At(placed);
            AfterNew(placedRecord, cell, depth + 1, StepsFrom(placedRecord.mask, cell));
            letters_[cell] = noLetter;
        }
    }

    bool MayPlace(const PathTrie::Node& record, int need, int depth, uint32_t after) const {
        const LengthRange range = record.Range(depth + 1);
        // Somewhere to go on from the new letter, or a word that ends on it and is good enough.
        const bool goesOn = (record.mask & after) != 0;
        const bool ends = record.EndsWord() & EndsAt(depth + 1, need);
        return Reaches(range, need) & (goesOn | ends);
    }
    // Ties are worth walking only where the move would come first in the reference order.
    int Need(int cell, int letter) const { return letter <= tieLetters_[cell] ? tyingNeed_[cell] : beatingNeed_[cell]; }

    // path_[0..depth) holds the new cell; the rest of the word is the board's own letters. bits
    // are the node's steps from cell (StepsFrom), worked out by the caller.
    void AfterNew(const PathTrie::Node& record, int cell, int depth, uint32_t bits) {
        if (record.EndsWord() & EndsAt(depth, afterNewNeed_)) Consider(depth);
        if (bits == 0) return;
        --marks_[cell];
        for (; bits != 0; bits &= bits - 1) {
            const int k = std::countr_zero(bits);
            const int next = steps_[cell][k];
            const NodeId child = record.ChildOf(stepLetters_[cell][k]);
            const PathTrie::Node childRecord = paths_.At(child);
            const LengthRange childRange = childRecord.Range(depth + 1);
            // A child with no letter around its cell that ends no word good enough is a leaf. One
            // test of the whole, without a branch for each part: which parts hold varies.
            const bool goesOn = (childRecord.mask & lettersAround_[next]) != 0;
            const bool ends = childRecord.EndsWord() & EndsAt(depth + 1, afterNewNeed_);
            if (!(Reaches(childRange, afterNewNeed_) & (goesOn | ends))) continue;
            // The child's own steps, as it will find them: only this cell is marked since.
            const uint32_t childBits = StepsFrom(childRecord.mask, next);
            path_[depth] = static_cast<int16_t>(next);
            AfterNew(childRecord, next, depth + 1, childBits);
        }
        ++marks_[cell];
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

    // The word on path_[0..length), against the best so far.
    void Consider(int length) {
        const int rank = RankOf(length);
        Key key;
        int keyLength = 0;
        if (hasBest_) {
            if (rank < bestRank_) return;
            if (rank == bestRank_) {
                keyLength = KeyOf(length, key);
                // Two keys differ before the shorter one ends: no key is a prefix of another.
                const std::size_t common = static_cast<std::size_t>(std::min(keyLength, bestKeyLength_));
                if (std::memcmp(key.data(), bestKey_.data(), common) >= 0) return;
            }
        }
        std::array<char16_t, paddedCells> word;
        for (int k = 0; k < length; ++k) word[static_cast<std::size_t>(k)] = LetterAt(letters_[path_[k]]);
        const std::u16string_view spelt(word.data(), static_cast<std::size_t>(length));
        for (const std::u16string& used : usedWords_) {
            if (used == spelt) return;
        }
        if (keyLength == 0) keyLength = KeyOf(length, key);
        hasBest_ = true;
        bestRank_ = rank;
        std::memcpy(bestKey_.data(), key.data(), static_cast<std::size_t>(keyLength));
        bestKeyLength_ = keyLength;
        bestCell_ = newCell_;
        bestLetter_ = newLetter_;
        bestX_ = newCell_ / stride_ - 1;
        bestY_ = newCell_ % stride_ - 1;
        bestWord_.assign(spelt);
        SetLimits();
        afterNewNeed_ = tyingNeed_[newCell_];
    }

    // What a branch needs, per empty cell, to beat the best or, where it may come first, tie it.
    void SetLimits() {
        // At a capped strength a word of the cap's length cannot be beaten, only come first.
        if constexpr (isCapped) isBestUnbeatable_ = hasBest_ && bestRank_ == capBase + cap_;
        int widest = noRank;
        for (int k = 0; k < emptyCount_; ++k) {
            const int cell = emptyCells_[k];
            tieLetters_[cell] = !hasBest_ || cell < bestCell_ ? letterCount : (cell == bestCell_ ? bestLetter_ : -1);
            if constexpr (isCapped) {
                tyingNeed_[cell] = hasBest_ ? bestRank_ : anyRank;
                beatingNeed_[cell] = hasBest_ ? bestRank_ + 1 : anyRank;
            } else {
                tyingNeed_[cell] = hasBest_ ? LengthScoring(bestRank_, bonusKinds_[cell]) : 1;
                beatingNeed_[cell] = hasBest_ ? LengthScoring(bestRank_ + 1, bonusKinds_[cell]) : 1;
            }
            widest = std::min(widest, tyingNeed_[cell]);
        }
        beforeNewNeed_ = widest;
        if constexpr (isCapped) {
            if (isBestUnbeatable_) MeasureDistancesToOpenCells();
        }
    }
    // The fewest steps from each cell to an empty cell where a move may still come first.
    void MeasureDistancesToOpenCells() {
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y) {
                int nearest = INT_MAX / 4;
                for (int k = 0; k < emptyCount_; ++k) {
                    const int open = emptyCells_[k];
                    if (tieLetters_[open] < 0) continue;
                    const int dx = open / stride_ - 1 - x;
                    const int dy = open % stride_ - 1 - y;
                    nearest = std::min(nearest, (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
                }
                distanceToOpen_[CellOf(x, y)] = nearest;
            }
        }
    }
    // The shortest word (at least one letter) that scores at least score in a cell of the kind.
    static int LengthScoring(int score, int32_t bonusKind) {
        if (bonusKind == BonusKind::DoubleWord) return score <= 2 ? 1 : (score + 1) / 2;
        return std::max(1, score - WordScore(0, bonusKind));
    }

    const PathTrie& paths_;
    const std::span<const std::u16string> usedWords_;
    const int width_;
    const int height_;
    const int cap_;
    int stride_ = 0;
    std::array<int8_t, paddedCells> letters_;
    std::array<int32_t, paddedCells> marks_;
    std::array<bool, paddedCells> isEmpty_;
    // Each cell's four neighbours in visiting order (outside where not lettered) and their letters.
    std::array<std::array<int16_t, 4>, paddedCells> steps_;
    std::array<std::array<int8_t, 4>, paddedCells> stepLetters_;
    std::array<uint32_t, paddedCells> lettersAround_;
    std::array<std::array<int16_t, 4>, paddedCells> emptySteps_;
    std::array<uint8_t, paddedCells> emptyStepCounts_;
    std::array<int32_t, paddedCells> bonusKinds_;
    std::array<int, paddedCells> beatingNeed_;
    std::array<int, paddedCells> tyingNeed_;
    std::array<int, paddedCells> tieLetters_;
    std::array<int, paddedCells>
        distanceToOpen_;  // capped strengths, once the best is unbeatable  // letters up to this one may tie in the cell
    std::array<uint8_t, 2 * paddedSide + 1> directions_{};
    std::array<int16_t, paddedCells> emptyCells_;
    int emptyCount_ = 0;
    std::array<int16_t, paddedCells + 1> path_;
    int beforeNewNeed_ = 1;
    int afterNewNeed_ = 1;
    int newCell_ = 0;
    int newDepth_ = 0;
    int newLetter_ = 0;
    int32_t bonusKind_ = BonusKind::None;
    bool hasBest_ = false;
    bool isBestUnbeatable_ = false;
    int bestRank_ = 0;
    Key bestKey_;
    int bestKeyLength_ = 0;
    int bestCell_ = 0;
    int bestLetter_ = 0;
    int bestX_ = 0;
    int bestY_ = 0;
    std::u16string bestWord_;
};

}  // namespace

std::optional<Turn> FindBestTurnByPaths(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, int cap, const Grid<int32_t>* marks,
                                        const Grid<int32_t>* bonuses) {
    if (cap < 0) return PathSearch<false>(tries, field, usedWords, cap, marks, bonuses).Run();
    return PathSearch<true>(tries, field, usedWords, cap, marks, nullptr).Run();
}

}  // namespace LettrixGame
