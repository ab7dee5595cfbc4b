// The rules of an online table: scoring, skips, endings and the checkpoint round trip.
#include "server/GameTable.h"

#include <gtest/gtest.h>

namespace LettrixServer {
namespace {

// With котик on the middle row, рот can be formed by putting р above the о: it then runs down to о
// and right to т. The tests play it at row 1, column 1.
const std::unordered_set<std::u16string> words = {u"кот", u"ток", u"рот"};

// Type 2 has no bonus cells, so a word scores just its length. The fixed seed makes each run the
// same.
GameTable NewTable(int32_t gameType = 2, int firstSeat = 0) {
    std::mt19937_64 random(7);
    return GameTable(gameType, u"котик", firstSeat, random);
}

TEST(GameTable, PutsTheStartWordOnTheMiddleRowAndNoBonusOnIt) {
    std::mt19937_64 random(3);
    int bonusCells = 0;
    // All games draw from one generator, so the bonus layouts differ from game to game while the
    // whole run stays repeatable.
    for (int game = 0; game < 200; ++game) {
        const GameTable table(1, u"котик", 0, random);
        EXPECT_EQ(table.Letters()[2][0], u'к');
        EXPECT_EQ(table.Letters()[2][4], u'к');
        for (int r = 0; r < boardSide; ++r) {
            for (int x = 0; x < boardSide; ++x) {
                const int8_t kind = table.Bonuses()[r][x];
                EXPECT_TRUE(kind == noBonus || (kind >= 0 && kind <= 6));
                if (r == 2) {
                    EXPECT_EQ(kind, noBonus);
                }
                bonusCells += kind != noBonus;
            }
        }
    }
    // About one empty cell in five: 800 of 4000.
    EXPECT_GT(bonusCells, 650);
    // The bounds lie 150 either side of the expected 800. If cells are drawn independently, the
    // standard deviation is about 25, so the margin is wide.
    EXPECT_LT(bonusCells, 950);
    EXPECT_EQ(NewTable(2).Bonuses()[0][0], noBonus);
}

TEST(GameTable, ScoresEveryBonusKind) {
    struct Case {
        int8_t kind;
        int32_t score;
    };
    // For a word of four letters, kinds 0, 1 and 2 take off 3, 2 and 1 points, and kinds 3 to 6
    // add 1 to 4. Hence a two-letter word on kind 0 gives 2 - 3 = -1.
    const std::vector<Case> cases = {{noBonus, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 6}, {5, 7}, {6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(WordScore(4, c.kind), c.score);
    }
    EXPECT_EQ(WordScore(2, 0), -1);  // scores may go below zero
}

TEST(GameTable, PassesTheMoveAndRecordsTurns) {
    GameTable table = NewTable(2, 1);
    EXPECT_EQ(table.SeatToMove(), 1);
    ASSERT_EQ(table.Check(words, 1, 1, u'р', u"рот"), MoveVerdict::Accepted);
    const AppliedMove move = table.PlayWord(1, 1, u'р', u"рот");
    EXPECT_EQ(move.moverScore, 3);
    // In an applied move 255 says that the cell had no bonus.
    EXPECT_EQ(move.bonusKind, 255);
    EXPECT_EQ(table.Score(1), 3);
    EXPECT_EQ(table.SeatToMove(), 0);
    // Used words are shared by both seats: рот was played by seat 1 and is now barred for seat 0.
    EXPECT_EQ(table.Check(words, 1, 2, u'р', u"рот"), MoveVerdict::AlreadyUsed);
    table.PlaySkip(false);
    // A skip is recorded as "..." and counts as a move, so the move number is 2 after one word and
    // one skip.
    EXPECT_EQ(table.Turns(), (std::vector<std::u16string>{u"рот", u"..."}));
    EXPECT_EQ(table.MoveNumber(), 2u);
}

TEST(GameTable, EndsAfterSixSkipsInARowByScore) {
    GameTable table = NewTable();
    table.PlayWord(1, 1, u'р', u"рот");  // seat 0 leads 3 to 0
    // Skips of both seats count in one run. Five must leave the game open, and the sixth ends it.
    for (int skip = 0; skip < 5; ++skip) {
        table.PlaySkip(false);
        EXPECT_FALSE(table.EndAfterMove().has_value()) << skip;
    }
    table.PlaySkip(false);
    const auto ending = table.EndAfterMove();
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->reason, EndReason::Skips);
    EXPECT_EQ(ending->results, (std::array<int32_t, 2>{1, 0}));
}

TEST(GameTable, LosesOnTheThirdForcedSkipInARow) {
    GameTable table = NewTable();
    // Seat 0 is forced to skip, seat 1 skips by choice; a word by seat 1 keeps the skip run short.
    table.PlaySkip(true);
    // This word breaks the common run of skips but not seat 0's own run of forced ones. At the
    // last skip the common run is only 3, so the ending can't come from the rule of six.
    table.PlayWord(1, 1, u'р', u"рот");
    table.PlaySkip(true);
    table.PlaySkip(false);
    EXPECT_FALSE(table.EndAfterMove().has_value());
    table.PlaySkip(true);
    const auto ending = table.EndAfterMove();
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->reason, EndReason::Timeouts);
    EXPECT_EQ(ending->results, (std::array<int32_t, 2>{0, 1}));
}

// Seat 0 is forced twice, skips by choice and is then forced once more. Its run is 1 at the end,
// where a plain count of forced skips would give 3 and lose the game. The word by seat 1 keeps the
// common run below six.
TEST(GameTable, AVoluntaryMoveResetsTheForcedSkipRun) {
    GameTable table = NewTable();
    table.PlaySkip(true);
    table.PlaySkip(false);
    table.PlaySkip(true);
    table.PlaySkip(false);
    table.PlaySkip(false);  // seat 0 skips by choice: its forced run starts again
    table.PlayWord(1, 1, u'р', u"рот");
    table.PlaySkip(true);
    EXPECT_FALSE(table.EndAfterMove().has_value());
}

TEST(GameTable, DrawsOnEqualScores) {
    // A new table stands at 0 to 0, and a draw is -1 for both seats.
    EXPECT_EQ(NewTable().EndByScore(EndReason::Score).results, (std::array<int32_t, 2>{-1, -1}));
}

TEST(GameTable, SurvivesTheCheckpointRoundTrip) {
    std::mt19937_64 random(11);
    // Type 1, seat 1 to open, a word and a forced skip fill the table with values other than the
    // defaults, so a field lost on the way is more likely to show.
    GameTable table(1, u"котик", 1, random);
    table.PlayWord(1, 1, u'р', u"рот");
    table.PlaySkip(true);
    const std::vector<uint8_t> bytes = table.Encode();
    const auto back = GameTable::Decode(bytes);
    ASSERT_TRUE(back.has_value());
    // Encoding the decoded table again also covers state that the comparisons below do not look
    // at.
    EXPECT_EQ(back->Encode(), bytes);
    EXPECT_EQ(back->Letters(), table.Letters());
    EXPECT_EQ(back->Turns(), table.Turns());
    EXPECT_EQ(back->SeatToMove(), table.SeatToMove());
    // Every shorter piece, from no bytes at all to all but the last, must be refused, so a
    // checkpoint cut off while being written is not taken for a table.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(GameTable::Decode(std::span(bytes).first(cut)).has_value()) << cut;
    }
    std::vector<uint8_t> damaged = bytes;
    damaged[5] = 0x7F;  // the first cell is no letter any more
    EXPECT_FALSE(GameTable::Decode(damaged).has_value());
}

}  // namespace
}  // namespace LettrixServer
