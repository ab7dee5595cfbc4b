// The score of a word from its length and the bonus kind of its new letter's cell, and the two
// row orders of the board: the rules the app, the protocol and the server share.
#include "engine/Scoring.h"
#include "engine/WireRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace LettrixGame {
namespace {

TEST(WordScore, EveryBonusKindAtTheShortestTypicalAndLongestLengths) {
    struct Case {
        int32_t kind;
        int32_t length;
        int32_t score;
    };
    // Words are 1 (a one-letter list entry) to 25 letters (every cell of the board) long.
    const std::vector<Case> cases = {
        {BonusKind::None, 1, 1},
        {BonusKind::None, 2, 2},
        {BonusKind::None, 5, 5},
        {BonusKind::None, 25, 25},
        {BonusKind::MinusThree, 1, -2},
        {BonusKind::MinusThree, 2, -1},
        {BonusKind::MinusThree, 3, 0},
        {BonusKind::MinusThree, 5, 2},
        {BonusKind::MinusThree, 25, 22},
        {BonusKind::MinusTwo, 1, -1},
        {BonusKind::MinusTwo, 2, 0},
        {BonusKind::MinusTwo, 25, 23},
        {BonusKind::MinusOne, 1, 0},
        {BonusKind::MinusOne, 2, 1},
        {BonusKind::MinusOne, 25, 24},
        {BonusKind::PlusOne, 1, 2},
        {BonusKind::PlusOne, 2, 3},
        {BonusKind::PlusOne, 25, 26},
        {BonusKind::PlusTwo, 1, 3},
        {BonusKind::PlusTwo, 2, 4},
        {BonusKind::PlusTwo, 25, 27},
        {BonusKind::PlusThree, 1, 4},
        {BonusKind::PlusThree, 2, 5},
        {BonusKind::PlusThree, 25, 28},
        {BonusKind::DoubleWord, 1, 2},
        {BonusKind::DoubleWord, 2, 4},
        {BonusKind::DoubleWord, 5, 10},
        {BonusKind::DoubleWord, 25, 50},
        // A number that is no kind scores as no bonus, as a cell without one does.
        {7, 4, 4},
        {-2, 4, 4},
        {127, 4, 4},
        // A length of 0 never reaches scoring; the rule still holds for it.
        {BonusKind::MinusThree, 0, -3},
        {BonusKind::DoubleWord, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordScore(c.length, c.kind), c.score) << "kind " << c.kind << ", length " << c.length;
    }
    static_assert(WordScore(5, BonusKind::DoubleWord) == 10, "usable where a constant is needed");
}

TEST(WireRows, MirrorTheGridsRowsAndBack) {
    for (int32_t y = 0; y < wireBoardSide; ++y) {
        EXPECT_EQ(WireRow(y), wireBoardSide - 1 - y);
        EXPECT_EQ(GridRow(WireRow(y)), y);
    }
    EXPECT_EQ(WireRow(0), 4);  // the bottom row is the server's last
    EXPECT_EQ(GridRow(0), 4);  // the server's first row is the top
    EXPECT_EQ(GridRow(2), 2);  // the start word's row is the middle in both
}

}  // namespace
}  // namespace LettrixGame
