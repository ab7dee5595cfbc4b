// The best-scoring move against the brute-force scorer on self-play positions with bonus cells,
// and the rules of the choice on small boards.
#include "engine/BestScoringMove.h"
#include "engine/ContentFiles.h"
#include "engine/PlacedMove.h"
#include "engine/Scoring.h"
#include "engine/SelfPlay.h"
#include "engine/WordListFile.h"
#include "engine/WordTries.h"
#include "tests/engine/BruteForceScorer.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <random>

namespace LettrixGame {
namespace {

using Testing::BoardFromRows;

TEST(BestScoringMove, ABonusCellBeatsALongerWordElsewhere) {
    WordTries tries;
    tries.AddList(u"кот\nкоты\nток\nот\n");
    // "кот" along the bottom row; "коты" goes above or right of "т", "ток" above "о".
    const Grid<char16_t> field = BoardFromRows(u"...../...../...../...../кот..");
    Grid<int32_t> bonuses(5, 5, BonusKind::None);
    const std::u16string used[] = {u"кот"};
    const std::optional<ScoredTurn> plain = FindBestScoringTurn(tries.ForSearch(), field, &bonuses, used);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->turn, (Turn{u'ы', 2, 1, u"коты"}));  // above "т": column 2 comes first
    EXPECT_EQ(plain->score, 4);

    bonuses(1, 1) = BonusKind::DoubleWord;  // "ток" there scores 6
    const std::optional<ScoredTurn> doubled = FindBestScoringTurn(tries.ForSearch(), field, &bonuses, used);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->turn, (Turn{u'к', 1, 1, u"ток"}));  // т, о along the bottom row, then к above
    EXPECT_EQ(doubled->score, 6);

    bonuses(3, 0) = BonusKind::PlusTwo;  // "коты" now scores 6 as well, on a later column
    const std::optional<ScoredTurn> tie = FindBestScoringTurn(tries.ForSearch(), field, &bonuses, used);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->turn.i, 1) << "of equal scores the cell tried first wins";

    const std::u16string all[] = {u"кот", u"коты", u"ток", u"от"};
    EXPECT_FALSE(FindBestScoringTurn(tries.ForSearch(), field, &bonuses, all));
}

TEST(BestScoringMove, AgreesWithTheBruteForceScorerOnSelfPlayPositions) {
    const WordListLoad load = LoadWordList(ContentPath(botWordListFile));
    ASSERT_TRUE(load.text) << load.error;
    WordTries tries;
    tries.AddList(*load.text);
    const std::vector<std::u16string> words = Testing::ListWords(*load.text);
    std::mt19937 random(19);
    std::uniform_int_distribution<int32_t> kind(BonusKind::None, BonusKind::last);
    int checked = 0;
    for (const SelfPlayPosition& position : SelfPlayPositions(tries, *load.text, 3, 7)) {
        Grid<int32_t> bonuses(5, 5, BonusKind::None);
        for (int32_t x = 0; x < 5; ++x)
            for (int32_t y = 0; y < 5; ++y)
                if (random() % 3 == 0) bonuses(x, y) = kind(random);
        const std::optional<int32_t> expected =
            Testing::BruteForceBestScore(words, position.field, &bonuses, position.used);
        const std::optional<ScoredTurn> found =
            FindBestScoringTurn(tries.ForSearch(), position.field, &bonuses, position.used);
        ASSERT_EQ(found.has_value(), expected.has_value()) << "move " << position.moveNumber;
        if (!found) continue;
        EXPECT_EQ(found->score, *expected) << "move " << position.moveNumber;
        const Turn& turn = found->turn;
        EXPECT_EQ(FindMoveFault(position.field, position.used, turn.i, turn.j, turn.c, turn.wrd), MoveFault::None);
        EXPECT_EQ(found->score, WordScore(static_cast<int32_t>(turn.wrd.size()), bonuses(turn.i, turn.j)));
        EXPECT_NE(std::find(words.begin(), words.end(), turn.wrd), words.end());
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace LettrixGame
