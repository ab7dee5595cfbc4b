// The search walks backwards from the new cell through the reversed-prefix trie; wherever the
// letters walked so far form a word prefix it continues forwards from the new cell through the
// forward trie. A branch whose words are all too long or too short to replace the best so far is
// skipped, and the search stops once the best cannot be replaced at all: neither changes the move.
// The best score is searched the same way: a score grows with the word's length in every cell, so
// in each cell the best score so far is turned into the length that a word there has to beat.
#include "engine/MoveSearch.h"

#include "engine/Letters.h"
#include "engine/PathSearch.h"
#include "engine/Scoring.h"
#include "engine/VisitMarks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace LettrixGame {

int LengthCap(int difficulty) {
    return difficulty <= 2 ? difficulty + 3 : 100;
}

bool ReplacesBest(int best, int candidate, int cap) {
    if (best < 0) return true;
    if (best > cap) return candidate < best;
    if (best < cap) return best < candidate && candidate <= cap;
    return false;
}

namespace {

constexpr int paddedSide = largestSearchedSide + 2;
constexpr int8_t noLetter = -1;
// Longer than any word on a searched board: the best score has no length cap.
constexpr int noCap = 1000;

// The longest word that scores at most score in a cell of the given bonus kind; -1 for none.
int LongestScoringAtMost(int score, int32_t bonusKind) {
    int length = bonusKind == BonusKind::DoubleWord ? (score >= 0 ? score / 2 : -1) : score - (WordScore(0, bonusKind));
    return length < 0 ? -1 : length;
}

class Search {
public:
    Search(const SearchTries& tries, const Grid<char16_t>& field, std::span<const std::u16string> usedWords,
           int difficulty, const Grid<int32_t>* marks, const Grid<int32_t>* bonuses)
        : forward_(tries.forward),
          inverted_(tries.inverted),
          index_(tries.index),
          field_(field),
          bonuses_(bonuses),
          isByScore_(difficulty == bestScoreDifficulty),
          cap_(isByScore_ ? noCap : LengthCap(difficulty)),
          exactLinks_(tries.index.HasExactLinks()) {
        assert((bonuses == nullptr || bonuses->HasShape(field.Width(), field.Height())) && "bonuses of another board");
        bestWord_.reserve(32);
        assert(field.Width() <= largestSearchedSide && field.Height() <= largestSearchedSide && "board too large");
        stride_ = field.Height() + 2;
        // Neighbours in the order the search visits them: left, right, below, above.
        offsets_ = {-stride_, stride_, -1, 1};
        letters_.fill(noLetter);
        marks_.fill(VisitMark::OnPath);  // the border is never free
        for (int x = 0; x < field.Width(); ++x) {
            for (int y = 0; y < field.Height(); ++y) {
                const int cell = CellOf(x, y);
                const char16_t c = field(x, y);
                letters_[cell] = IsBoardLetter(c) ? static_cast<int8_t>(LetterIndex(c)) : noLetter;
                marks_[cell] = marks != nullptr ? (*marks)(x, y) : VisitMark::Free;
            }
        }
        // Each cell's lettered neighbours in visiting order: the walks never look at an empty
        // cell or the border. The new cell is empty here, and a walk never steps onto it anyway.
        for (int x = 0; x < field.Width(); ++x) {
            for (int y = 0; y < field.Height(); ++y) {
                const int cell = CellOf(x, y);
                for (const int offset : offsets_) {
                    if (letters_[cell + offset] != noLetter) {
                        neighbours_[cell][neighbourCounts_[cell]++] = static_cast<int16_t>(cell + offset);
                    }
                }
            }
        }
        for (const std::u16string& word : usedWords) {
            Trie::NodeId node = Trie::rootId;
            for (const char16_t c : word) {
                node = IsBoardLetter(c) ? forward_.Child(node, LetterIndex(c)) : Trie::noNode;
                if (node == Trie::noNode) break;
            }
            if (node != Trie::noNode && forward_.IsTerminal(node)) usedNodes_.push_back(node);
        }
    }

    std::optional<Turn> Run() {
        for (int x = 0; x < field_.Width() && !isFinal_; ++x) {
            for (int y = 0; y < field_.Height() && !isFinal_; ++y) {
                if (field_(x, y) != emptyCell) continue;
                newCell_ = CellOf(x, y);
                if (isByScore_) {
                    bonus_ = bonuses_ != nullptr ? (*bonuses_)(x, y) : BonusKind::None;
                    if (hasBest_) SetBestLength(LongestScoringAtMost(bestScore_, bonus_));
                }
                // Alone, the new letter makes words of at most one letter (none with a partial
                // link): skip the cell when such a word cannot replace the best.
                if (neighbourCounts_[newCell_] == 0 && !MayImprove({0, 1})) continue;
                newX_ = x;
                newY_ = y;
                // A word of two letters or more has a neighbour's letter next to the new one:
                // before it (a step back) or, when the new letter begins the word, after it.
                uint32_t besideLetters = 0;
                for (int k = 0; k < neighbourCounts_[newCell_]; ++k) {
                    const int next = neighbours_[newCell_][k];
                    if (marks_[next] >= VisitMark::Free) besideLetters |= 1u << letters_[next];
                }
                for (int letter = 0; letter < letterCount && !isFinal_; ++letter) {
                    if ((index_.NeighbourLetters(letter) & besideLetters) == 0 && !MayImprove({1, 1})) continue;
                    letters_[newCell_] = static_cast<int8_t>(letter);
                    const Trie::NodeId node = inverted_.Child(Trie::rootId, letter);
                    if (node != Trie::noNode && MayImprove(index_.InvertedRange(node))) {
                        backward_[0] = static_cast<int8_t>(letter);
                        Backward(node, newCell_, 1);
                    }
                }
                letters_[newCell_] = noLetter;
            }
        }
        if (!hasBest_) return std::nullopt;
        return Turn{LetterAt(bestLetter_), bestX_, bestY_, bestWord_};
    }

private:
    int CellOf(int x, int y) const { return (x + 1) * stride_ + (y + 1); }

    // Could a word of this length range replace the best? A necessary condition only: with no
    // best yet any word may; above the cap a shorter one; below it a longer one up to the cap;
    // at the cap none. The empty range {255, 0} never passes.
    bool MayImprove(LengthRange range) const {
        return (range.shortest <= shortestAtMost_) & (range.longest >= longestAtLeast_);
    }
    void SetBestLength(int length) {
        bestLength_ = length;
        if (length < 0) {
            shortestAtMost_ = 254;
            longestAtLeast_ = 0;
        } else if (length > cap_) {
            shortestAtMost_ = length - 1;
            longestAtLeast_ = 0;
        } else if (length < cap_) {
            shortestAtMost_ = std::min(cap_, 254);
            longestAtLeast_ = length + 1;
        } else {
            shortestAtMost_ = -1;
        }
    }

    // At an inverted node: the letters walked from the new cell back to cell spell a prefix read
    // backwards; backward_[0..depth) holds them. Only nodes that store a prefix have a link.
    void Backward(Trie::NodeId node, int cell, int depth) {
        --marks_[cell];
        if (const Trie::NodeId link = index_.Link(node); link != Trie::noNode) {
            const LengthRange range = index_.ForwardRange(link);
            if (MayImprove(range)) {
                backwardDepth_ = depth;
                Forward(link, range, newCell_, exactLinks_ ? depth : index_.ForwardDepth(link), 0);
                if (isFinal_) return;
            }
        }
        // The children first, then their ranges: the reads of the ranges overlap.
        const Steps steps = StepsFrom(inverted_, node, cell);
        for (int k = 0; k < steps.count; ++k) {
            if (!MayImprove(index_.InvertedRange(steps.child[k]))) continue;
            backward_[depth] = letters_[steps.cell[k]];
            Backward(steps.child[k], steps.cell[k], depth + 1);
            if (isFinal_) return;
        }
        ++marks_[cell];
    }

    // At a forward node of the given depth, whose length range the caller has read;
    // forward_[0..steps) are the letters after the new cell. The node stores a word exactly when
    // the shortest word below it is its own.
    void Forward(Trie::NodeId node, LengthRange range, int cell, int depth, int steps) {
        --marks_[cell];
        if (range.shortest == depth) Consider(node, depth, steps);
        if (isFinal_) return;
        const Steps next = StepsFrom(forward_, node, cell);
        for (int k = 0; k < next.count; ++k) {
            const LengthRange childRange = index_.ForwardRange(next.child[k]);
            if (!MayImprove(childRange)) continue;
            forwardLetters_[steps] = letters_[next.cell[k]];
            Forward(next.child[k], childRange, next.cell[k], depth + 1, steps + 1);
            if (isFinal_) return;
        }
        ++marks_[cell];
    }

    // The free lettered neighbours of cell that the node has a child for, in visiting order.
    struct Steps {
        int count = 0;
        std::array<Trie::NodeId, 4> child;
        std::array<int16_t, 4> cell;
    };
    Steps StepsFrom(const Trie& trie, Trie::NodeId node, int cell) const {
        Steps steps;
        const uint32_t mask = trie.LetterMask(node);
        for (int k = 0; k < neighbourCounts_[cell]; ++k) {
            const int next = neighbours_[cell][k];
            const int8_t letter = letters_[next];
            if ((mask & (1u << letter)) == 0 || marks_[next] < VisitMark::Free) continue;
            steps.child[steps.count] = trie.Child(node, letter);
            steps.cell[steps.count] = static_cast<int16_t>(next);
            ++steps.count;
        }
        return steps;
    }

    void Consider(Trie::NodeId node, int length, int steps) {
        if (!ReplacesBest(bestLength_, length, cap_)) return;
        for (const Trie::NodeId used : usedNodes_) {
            if (used == node) return;
        }
        hasBest_ = true;
        SetBestLength(length);
        bestScore_ = WordScore(length, bonus_);
        bestLetter_ = letters_[newCell_];
        bestX_ = newX_;
        bestY_ = newY_;
        // The word is the prefix (the backward letters reversed, as far as the forward trie
        // followed them) and then the letters walked forwards.
        bestWord_.clear();
        const int prefixLength = length - steps;
        for (int k = 0; k < prefixLength; ++k) bestWord_.push_back(LetterAt(backward_[backwardDepth_ - 1 - k]));
        for (int k = 0; k < steps; ++k) bestWord_.push_back(LetterAt(forwardLetters_[k]));
        isFinal_ = bestLength_ == cap_;
    }

    const Trie& forward_;
    const Trie& inverted_;
    const SearchIndex& index_;
    const Grid<char16_t>& field_;
    const Grid<int32_t>* bonuses_;
    const bool isByScore_;
    const int cap_;
    const bool exactLinks_;  // every link is the forward node of its whole prefix
    int stride_ = 0;
    std::array<int, 4> offsets_{};
    std::array<int8_t, paddedSide * paddedSide> letters_{};
    std::array<int32_t, paddedSide * paddedSide> marks_{};
    std::array<std::array<int16_t, 4>, paddedSide * paddedSide> neighbours_{};
    std::array<uint8_t, paddedSide * paddedSide> neighbourCounts_{};
    std::array<int8_t, paddedSide * paddedSide> backward_{};
    std::array<int8_t, paddedSide * paddedSide> forwardLetters_{};
    std::vector<Trie::NodeId> usedNodes_;
    int newCell_ = 0;
    int newX_ = 0;
    int newY_ = 0;
    int backwardDepth_ = 0;
    // The length a candidate must beat; by score, the longest word that would not beat the best
    // score in the present cell (-1: any word does).
    int bestLength_ = -1;
    int shortestAtMost_ = 254;  // MayImprove's limits for bestLength_
    int longestAtLeast_ = 0;
    bool hasBest_ = false;
    int bestScore_ = 0;
    int32_t bonus_ = BonusKind::None;  // of the present cell, by score
    int bestLetter_ = 0;
    int bestX_ = 0;
    int bestY_ = 0;
    std::u16string bestWord_;
    bool isFinal_ = false;
};

}  // namespace

std::optional<Turn> FindBestTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                 std::span<const std::u16string> usedWords, int difficulty, const Grid<int32_t>* marks,
                                 const Grid<int32_t>* bonuses) {
    // The walk from each word's first letter needs only the forward trie; the walk back from the
    // new cell stays for tries the path trie cannot hold, or whose reversed-prefix trie holds
    // other prefixes than the forward trie's.
    if (tries.index.UsesPaths()) {
        if (difficulty == bestScoreDifficulty) return FindBestTurnByPaths(tries, field, usedWords, -1, marks, bonuses);
        // Above strength 2 the cap is longer than any word a usable path trie holds.
        const int cap = difficulty > 2 ? -1 : LengthCap(difficulty);
        return FindBestTurnByPaths(tries, field, usedWords, cap, marks, nullptr);
    }
    return FindBestTurnWalkingBack(tries, field, usedWords, difficulty, marks, bonuses);
}

std::optional<Turn> FindBestTurnWalkingBack(const SearchTries& tries, const Grid<char16_t>& field,
                                            std::span<const std::u16string> usedWords, int difficulty,
                                            const Grid<int32_t>* marks, const Grid<int32_t>* bonuses) {
    assert(tries.index.HasWalkBack() && "an index without the walk back's data");
    Search search(tries, field, usedWords, difficulty, marks, bonuses);
    return search.Run();
}

std::optional<Turn> FindBestScoringTurn(const SearchTries& tries, const Grid<char16_t>& field,
                                        std::span<const std::u16string> usedWords, const Grid<int32_t>* bonuses,
                                        const Grid<int32_t>* marks) {
    return FindBestTurn(tries, field, usedWords, bestScoreDifficulty, marks, bonuses);
}

}  // namespace LettrixGame
