// The computer's move search: the preference rule, the walking rules on small boards, and the
// fast search against the step-by-step reference on self-play and random positions.
#include "engine/ContentFiles.h"
#include "engine/EngineLog.h"
#include "engine/Lettrix.h"
#include "engine/MoveSearch.h"
#include "engine/SelfPlay.h"
#include "engine/WordListFile.h"
#include "engine/WordTries.h"
#include "tests/engine/LiteralSearch.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace LettrixGame {
namespace {

using Testing::BoardFromRows;
using Testing::FeedList;
using Testing::LiteralGetTurn;
using Testing::SetUsedWords;

// The best length after offering candidates of the given lengths in order.
int BestAfter(const std::vector<int>& lengths, int difficulty) {
    int best = -1;
    for (const int length : lengths) {
        if (ReplacesBest(best, length, LengthCap(difficulty))) best = length;
    }
    return best;
}

TEST(PreferenceRule, FollowsTheCapOfEachStrength) {
    struct Case {
        std::vector<int> lengths;
        int difficulty;
        int best;
    };
    const std::vector<Case> cases = {
        {{6, 5, 2, 3}, 0, 3},  // above the cap anything shorter wins; below it, longer up to the cap
        {{6, 4, 6}, 0, 4},     // 4 is above the cap 3, but the second 6 is not shorter
        {{3, 7, 2}, 0, 3},     // at the cap the best is final
        {{2, 4, 3}, 1, 4},    {{5, 9, 5}, 2, 5}, {{4, 9, 6, 12}, 3, 12},  // the top strength: strictly longer wins
        {{7, 7, 5}, 3, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(BestAfter(c.lengths, c.difficulty), c.best) << "difficulty " << c.difficulty;
    EXPECT_EQ(LengthCap(0), 3);
    EXPECT_EQ(LengthCap(2), 5);
    EXPECT_EQ(LengthCap(3), 100);
}

class MoveSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lettrix::Reset();
        SetEngineLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override {
        SetEngineLogSink({});
        Lettrix::Reset();
    }

    // Sets up a fresh record and returns the fast search's move, after checking that the
    // step-by-step reference agrees with it.
    std::optional<Turn> Search(std::u16string_view list, std::u16string_view rows, int difficulty,
                               const std::vector<std::u16string>& used = {}) {
        Lettrix::Reset();
        FeedList(list);
        Lettrix::field = BoardFromRows(rows);
        Lettrix::difficulty = difficulty;
        SetUsedWords(used);
        const std::optional<Turn> literal = LiteralGetTurn();
        const std::optional<Turn> fast = Lettrix::GetTurn();
        EXPECT_EQ(fast, literal);
        EXPECT_EQ(WalkingBack(), literal) << "the walk back from the new cell";
        EXPECT_EQ(Lettrix::field, BoardFromRows(rows)) << "the trial letter must be taken back";
        return fast;
    }

    // The record's move by the walk back from each new cell, which the app runs when its tries
    // are not mirrors of each other.
    static std::optional<Turn> WalkingBack() {
        const Trie& forward = Lettrix::root.Pool();
        const Trie& inverted = Lettrix::invRoot.Pool();
        const SearchIndex index(forward, inverted, SearchIndex::Derive::WalkBackToo);
        return FindBestTurnWalkingBack({forward, inverted, index}, *Lettrix::field, Lettrix::UsedWords(),
                                       Lettrix::difficulty);
    }

    std::vector<std::string> log;
};

TEST_F(MoveSearchTest, TopStrengthPlaysTheLongestWordFirstFoundInSearchOrder) {
    const auto rows = u"...../...../.кот./...../.....";
    // скот at (0,2) is found first; кота and коты (below т or right of it) are only as long.
    EXPECT_EQ(Search(u"кот\nкота\nкоты\nскот\nто\n", rows, 3), (Turn{u'с', 0, 2, u"скот"}));
    EXPECT_EQ(Search(u"кот\nкота\nкоты\nто\n", rows, 3),
              (Turn{u'а', 3, 1, u"кота"}) /* column 3 before 4, а before ы */);
    // A word that goes through the new letter in the middle: к + о(new) + т.
    EXPECT_EQ(Search(u"кот\n", u"...../...../к.т../...../.....", 3), (Turn{u'о', 1, 2, u"кот"}));
}

TEST_F(MoveSearchTest, LowStrengthStopsAtItsCap) {
    const auto rows = u"...../...../.кот./...../.....";
    // Below о: к makes ток (т, о, new к), at the cap 3, before т would make то.
    EXPECT_EQ(Search(u"коты\nток\nто\n", rows, 0), (Turn{u'к', 2, 1, u"ток"}));
    // A word above the cap is taken while there is nothing else...
    EXPECT_EQ(Search(u"коты\n", rows, 0), (Turn{u'ы', 3, 1, u"коты"}));
    // ...but not over a shorter one found first.
    EXPECT_EQ(Search(u"коты\nот\n", rows, 0), (Turn{u'т', 2, 1, u"от"}));
}

TEST_F(MoveSearchTest, NeverChoosesAUsedWord) {
    const auto rows = u"...../...../.кот./...../.....";
    EXPECT_EQ(Search(u"кот\nкота\nкоты\n", rows, 3, {u"кот", u"кота"}), (Turn{u'ы', 3, 1, u"коты"}));
    EXPECT_EQ(Search(u"кот\nкота\n", rows, 3, {u"кот", u"кота"}), std::nullopt);
}

// Each round frees the record's tries and builds new ones from another list that leaves them at
// the same versions; the new tries often take the freed ones' memory. The search data derived
// from an earlier round must never be taken for the new tries'.
TEST_F(MoveSearchTest, TriesRebuiltAfterResetAreNeverSearchedWithTheOldSearchData) {
    struct Round {
        std::u16string_view list;
        int difficulty;
        std::vector<std::u16string> used;
        std::optional<Turn> expected;
    };
    const auto rows = u"...../...../.кот./...../.....";
    const std::vector<Round> rounds = {
        {u"коты\nот\n", 0, {}, Turn{u'т', 2, 1, u"от"}},
        {u"кот\nкота\nкоты\n", 3, {u"кот", u"кота"}, Turn{u'ы', 3, 1, u"коты"}},
        {u"кот\nток\n", 3, {u"кот"}, Turn{u'к', 2, 1, u"ток"}},
    };
    std::set<uint64_t> versions;
    std::set<uint64_t> identities;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            const Round& round = rounds[r];
            SCOPED_TRACE("cycle " + std::to_string(cycle) + ", round " + std::to_string(r));
            EXPECT_EQ(Search(round.list, rows, round.difficulty, round.used), round.expected);
            versions.insert(Lettrix::root.Pool().Version());
            identities.insert(Lettrix::root.Pool().CurrentState().identity);
        }
    }
    EXPECT_EQ(versions.size(), 1u) << "the lists must leave the forward trie at one version";
    EXPECT_EQ(identities.size(), 3 * rounds.size());
}

TEST_F(MoveSearchTest, PathsUseNoCellTwiceAndNoEmptyCell) {
    // коко would need the о twice; кот would have to pass the empty cell between о and т.
    EXPECT_EQ(Search(u"коко\n", u"...../...../ко.../...../.....", 3), std::nullopt);
    EXPECT_EQ(Search(u"кот\n", u"...../...../к..т./...../.....", 3), std::nullopt);
    // Right, down, left, down: a word may bend at every cell.
    EXPECT_EQ(Search(u"абвгд\n", u"...../...../аб.../гв.../.....", 3), (Turn{u'д', 0, 0, u"абвгд"}));
}

TEST_F(MoveSearchTest, OneLetterWordFitsTheFirstEmptyCell) {
    EXPECT_EQ(Search(u"я\n", u"...../...../книга/...../.....", 0), (Turn{u'я', 0, 0, u"я"}));
}

TEST_F(MoveSearchTest, FullOrHopelessBoardGivesNoMoveAndLogsError) {
    EXPECT_EQ(Search(u"кот\n", u"ааааа/ааааа/ааааа/ааааа/ааааа", 3), std::nullopt);
    EXPECT_EQ(Search(u"кот\n", u"...../...../ааааа/...../.....", 3), std::nullopt);
    // The literal reference logs nothing; every GetTurn without a move logs exactly one line.
    EXPECT_EQ(log, (std::vector<std::string>{"Error", "Error"}));
    EXPECT_EQ(Lettrix::count, Grid<int32_t>(5, 5, 1)) << "the marks are left as they were found";
}

// Every search on a random board over three letters and a dense random list of such words: many
// crossing paths, prefixes that are words, used words, every strength, boards of three shapes.
TEST_F(MoveSearchTest, FastSearchAgreesWithTheReferenceOnDenseRandomBoards) {
    std::mt19937 random(7);
    const std::u16string alphabet = u"абв";
    auto letter = [&] { return alphabet[std::uniform_int_distribution<std::size_t>(0, 2)(random)]; };
    for (int round = 0; round < 60; ++round) {
        std::u16string list;
        std::vector<std::u16string> words;
        for (int w = 0; w < 40; ++w) {
            std::u16string word(std::uniform_int_distribution<std::size_t>(1, 9)(random), u' ');
            for (char16_t& c : word) c = letter();
            words.push_back(word);
            list += word + u'\n';
        }
        // Mostly the game's board, and boards of other shapes, where the columns are longer than
        // the rows or shorter.
        const int shape = round / 4 % 3;  // every shape at every strength
        const int width = shape == 1 ? 9 : 5;
        const int height = shape == 2 ? 8 : 5;
        std::u16string rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) rows += random() % 3 == 0 ? u'.' : letter();
            if (y < height - 1) rows += u'/';
        }
        std::vector<std::u16string> used(words.begin(), words.begin() + round % 10);
        Search(list, rows, round % 4, used);
    }
}

// The shipped lists fed as the app feeds them, and positions from seeded self-play.
TEST_F(MoveSearchTest, FastSearchAgreesWithTheReferenceOnSelfPlayPositions) {
    const WordListLoad bot = LoadWordList(ContentPath(botWordListFile));
    const WordListLoad full = LoadWordList(ContentPath(fullWordListFile));
    ASSERT_TRUE(bot.text && full.text) << bot.error << full.error;
    WordTries tries;
    tries.AddList(*bot.text);
    tries.AddList(*full.text);
    const std::vector<SelfPlayPosition> positions = SelfPlayPositions(tries, *full.text, 16, 2026);
    ASSERT_GE(positions.size(), 200u);

    FeedList(*bot.text);
    FeedList(*full.text);
    int compared = 0;
    for (std::size_t p = 0; p < positions.size(); ++p) {
        Lettrix::field = positions[p].field;
        SetUsedWords(positions[p].used);
        Lettrix::difficulty = static_cast<int32_t>(p % Difficulty::levelCount);
        const std::optional<Turn> literal = LiteralGetTurn();
        ASSERT_EQ(Lettrix::GetTurn(), literal) << "position " << p;
        ASSERT_EQ(WalkingBack(), literal) << "position " << p;
        ASSERT_EQ(tries.BestTurn(positions[p].field, positions[p].used, Lettrix::difficulty), literal);
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(positions.size()));
}

// The explicit-state search shares nothing mutable: searches on several threads at once give
// the same moves as one after another.
// Programs other than the app hold the forward trie alone, unless a list has a word too long for
// the path search's records: then they build the reversed-prefix trie and walk back instead.
TEST_F(MoveSearchTest, ListsTooLongForThePathSearchAreSearchedByTheWalkBack) {
    const std::u16string list = u"кот\nкота\nкоты\nскот\nто\n";
    const std::u16string longWord(70, u'а');
    const auto rows = u"...../...../.кот./...../.....";
    WordTries plain;
    plain.AddList(list);
    WordTries withLongWord;
    withLongWord.AddList(list);
    withLongWord.AddList(longWord + u"\n");
    ASSERT_TRUE(plain.Index().UsesPaths());
    EXPECT_EQ(plain.Inverted().NodeCount(), 1u) << "no reversed-prefix trie while the path search serves";
    ASSERT_FALSE(withLongWord.Index().UsesPaths());
    EXPECT_GT(withLongWord.Inverted().NodeCount(), 1u);
    for (int difficulty = 0; difficulty <= bestScoreDifficulty; ++difficulty) {
        const std::optional<Turn> expected = Search(list + longWord + u"\n", rows, difficulty);
        EXPECT_EQ(withLongWord.BestTurn(BoardFromRows(rows), {}, difficulty), expected) << difficulty;
        EXPECT_EQ(plain.BestTurn(BoardFromRows(rows), {}, difficulty), expected) << difficulty;
    }
}

TEST(MoveSearchThreads, ConcurrentSearchesAgree) {
    const WordListLoad bot = LoadWordList(ContentPath(botWordListFile));
    ASSERT_TRUE(bot.text) << bot.error;
    WordTries tries;
    tries.AddList(*bot.text);
    const std::vector<SelfPlayPosition> positions = SelfPlayPositions(tries, *bot.text, 4, 99);
    std::vector<std::optional<Turn>> expected;
    for (const SelfPlayPosition& position : positions)
        expected.push_back(tries.BestTurn(position.field, position.used, 3));

    std::vector<std::vector<std::optional<Turn>>> found(4);
    std::vector<std::thread> threads;
    for (auto& results : found) {
        threads.emplace_back([&] {
            for (const SelfPlayPosition& position : positions)
                results.push_back(tries.BestTurn(position.field, position.used, 3));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& results : found) EXPECT_EQ(results, expected);
}

}  // namespace
}  // namespace LettrixGame
