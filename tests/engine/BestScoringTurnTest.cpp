// The best-scoring strength against a brute-force scorer that tries every word of the list in
// every empty cell at every position of the word, and the four length strengths left unchanged by
// the bonuses they ignore.
#include "engine/ContentFiles.h"
#include "engine/EngineLog.h"
#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "engine/MoveSearch.h"
#include "engine/Scoring.h"
#include "engine/SelfPlay.h"
#include "engine/WordListFile.h"
#include "engine/WordListText.h"
#include "engine/WordTries.h"
#include "tests/engine/LiteralSearch.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace LettrixGame {
namespace {

using Testing::BoardFromRows;
using Testing::FeedList;
using Testing::LiteralGetTurn;
using Testing::SetUsedWords;

// Can word be traced on field with its letter at index at on the empty cell (x, y)?
bool Traces(const Grid<char16_t>& field, std::u16string_view word, int at, int x, int y) {
    Grid<uint8_t> used(field.Width(), field.Height(), 0);
    auto walk = [&](auto&& self, std::size_t k, int cx, int cy) -> bool {
        if (!field.Contains(cx, cy) || used(cx, cy)) return false;
        const bool isNew = cx == x && cy == y;
        if (isNew != (static_cast<int>(k) == at)) return false;
        if (!isNew && field(cx, cy) != word[k]) return false;
        if (k + 1 == word.size()) return true;
        used(cx, cy) = 1;
        const bool found = self(self, k + 1, cx - 1, cy) || self(self, k + 1, cx + 1, cy) ||
                           self(self, k + 1, cx, cy - 1) || self(self, k + 1, cx, cy + 1);
        used(cx, cy) = 0;
        return found;
    };
    for (int sx = 0; sx < field.Width(); ++sx) {
        for (int sy = 0; sy < field.Height(); ++sy) {
            if (walk(walk, 0, sx, sy)) return true;
        }
    }
    return false;
}

struct Scored {
    bool any = false;
    int32_t best = 0;
    // (x, y, letter) of the first cell and letter, in the search's order, where the best is made.
    std::tuple<int, int, char16_t> first{};
};

// Every legal move of the list on the board: a listed word, not used, traced through neighbouring
// lettered cells and the new letter's empty cell.
Scored BruteForce(std::u16string_view list, const Grid<char16_t>& field, const Grid<int32_t>& bonuses,
                  const std::vector<std::u16string>& used, std::vector<Turn>* bestMoves) {
    Scored scored;
    uint32_t onBoard = 0;  // letters the board holds: every letter of a word but the new one must be there
    for (int x = 0; x < field.Width(); ++x) {
        for (int y = 0; y < field.Height(); ++y) {
            if (IsBoardLetter(field(x, y))) onBoard |= 1u << LetterIndex(field(x, y));
        }
    }
    ForEachLine(list, [&](std::u16string_view word) {
        if (word.empty() || !IsBoardWord(word) || std::find(used.begin(), used.end(), word) != used.end()) return;
        int missing = 0;
        for (const char16_t c : word) missing += (onBoard >> LetterIndex(c) & 1u) == 0 ? 1 : 0;
        if (missing > 1) return;
        for (int x = 0; x < field.Width(); ++x) {
            for (int y = 0; y < field.Height(); ++y) {
                if (field(x, y) != emptyCell) continue;
                for (int at = 0; at < static_cast<int>(word.size()); ++at) {
                    const bool isMissing = (onBoard >> LetterIndex(word[static_cast<std::size_t>(at)]) & 1u) == 0;
                    if (missing == 1 && !isMissing) continue;
                    if (!Traces(field, word, at, x, y)) continue;
                    const int32_t score = WordScore(static_cast<int32_t>(word.size()), bonuses(x, y));
                    const auto place = std::make_tuple(x, y, word[static_cast<std::size_t>(at)]);
                    if (!scored.any || score > scored.best) {
                        scored = {true, score, place};
                        bestMoves->clear();
                    } else if (score == scored.best) {
                        scored.first = std::min(scored.first, place);
                    }
                    if (score == scored.best) bestMoves->push_back({std::get<2>(place), x, y, std::u16string(word)});
                }
            }
        }
    });
    return scored;
}

// Checks the search's move against the brute force: the best score, a legal move, and the first
// cell and letter in the search's order that reach it.
void ExpectBestScoring(std::u16string_view list, const std::optional<Turn>& found, const Grid<char16_t>& field,
                       const Grid<int32_t>& bonuses, const std::vector<std::u16string>& used) {
    std::vector<Turn> bestMoves;
    const Scored scored = BruteForce(list, field, bonuses, used, &bestMoves);
    ASSERT_EQ(found.has_value(), scored.any);
    if (!found) return;
    EXPECT_EQ(WordScore(static_cast<int32_t>(found->wrd.size()), bonuses(found->i, found->j)), scored.best);
    EXPECT_NE(std::find(bestMoves.begin(), bestMoves.end(), *found), bestMoves.end()) << "not a legal best move";
    EXPECT_EQ(std::make_tuple(found->i, found->j, found->c), scored.first);
}

Grid<int32_t> RandomBonuses(std::mt19937& random, int side) {
    Grid<int32_t> bonuses(side, side, BonusKind::None);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            if (random() % 3 == 0)
                bonuses(x, y) = std::uniform_int_distribution<int32_t>(BonusKind::first, BonusKind::last)(random);
        }
    }
    return bonuses;
}

class BestScoringTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lettrix::Reset();
        SetEngineLogSink([](std::string_view) {});
    }
    void TearDown() override {
        SetEngineLogSink({});
        Lettrix::Reset();
    }
};

TEST_F(BestScoringTurnTest, BonusCellsDecideOverLength) {
    struct Case {
        const char* what;
        std::u16string_view bonusRows;  // digits are bonus kinds, '.' none, the top row first
        Turn expected;
    };
    // On .кот. the moves are скот at (0, 2); кота and коты right of т or below or above it; кот
    // with a new к or т below or above о; то with a new т there or a new о next to т.
    const auto rows = u"...../...../.кот./...../.....";
    const std::u16string list = u"кот\nкота\nкоты\nскот\nто\n";
    const std::vector<Case> cases = {
        {"no bonuses: the longest, first in order", u"...../...../...../...../.....", {u'с', 0, 2, u"скот"}},
        {"plus one below т: кота, а before ы", u"...../...../...../...3./.....", {u'а', 3, 1, u"кота"}},
        {"a double word right of т beats plus one", u"...../...../....6/...3./.....", {u'а', 4, 2, u"кота"}},
        {"minus three on скот's first cell: скот from below к",
         u"...../...../0..../...../.....",
         {u'с', 1, 1, u"скот"}},
        {"equal scores: the first found", u"...../...../3..../...3./.....", {u'с', 0, 2, u"скот"}},
        {"a double word makes the shorter кот win", u"...../...../...../..6../.....", {u'к', 2, 1, u"кот"}},
    };
    FeedList(list);
    for (const Case& c : cases) {
        Lettrix::field = BoardFromRows(rows);
        const Grid<char16_t> bonusLetters = BoardFromRows(c.bonusRows);
        Grid<int32_t> bonuses(5, 5, BonusKind::None);
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                if (bonusLetters(x, y) != emptyCell) bonuses(x, y) = bonusLetters(x, y) - u'0';
            }
        }
        Lettrix::bonuses = bonuses;
        Lettrix::difficulty = Difficulty::Grandmaster;
        const std::optional<Turn> turn = Lettrix::GetTurn();
        EXPECT_EQ(turn, c.expected) << c.what;
        ExpectBestScoring(list, turn, *Lettrix::field, bonuses, {});
        EXPECT_EQ(Lettrix::field, BoardFromRows(rows)) << "the trial letter must be taken back";
    }
}

// Dense random boards over three letters with random bonuses and used words, and the shipped
// computer's list on self-play positions: the best score every time, and the length strengths
// give the reference's move whatever the bonuses.
TEST_F(BestScoringTurnTest, FindsTheBruteForceBestOnRandomBoards) {
    std::mt19937 random(19);
    const std::u16string alphabet = u"абв";
    auto letter = [&] { return alphabet[std::uniform_int_distribution<std::size_t>(0, 2)(random)]; };
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::u16string list;
        std::vector<std::u16string> words;
        for (int w = 0; w < 40; ++w) {
            std::u16string word(std::uniform_int_distribution<std::size_t>(1, 9)(random), u' ');
            for (char16_t& c : word) c = letter();
            words.push_back(word);
            list += word + u'\n';
        }
        const int side = 3 + round % 4;  // 3 to 6 cells a side
        Grid<char16_t> field(side, side, emptyCell);
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) field(x, y) = random() % 3 == 0 ? emptyCell : letter();
        }
        const Grid<int32_t> bonuses = RandomBonuses(random, side);
        const std::vector<std::u16string> used(words.begin(), words.begin() + round % 10);

        Lettrix::Reset();
        FeedList(list);
        Lettrix::field = field;
        Lettrix::bonuses = bonuses;
        SetUsedWords(used);
        for (int difficulty = 0; difficulty < Difficulty::levelCount; ++difficulty) {
            Lettrix::difficulty = difficulty;
            EXPECT_EQ(Lettrix::GetTurn(), LiteralGetTurn()) << "difficulty " << difficulty;
        }
        Lettrix::difficulty = Difficulty::Grandmaster;
        ExpectBestScoring(list, Lettrix::GetTurn(), field, bonuses, used);
    }
}

TEST_F(BestScoringTurnTest, FindsTheBruteForceBestOnSelfPlayPositions) {
    const WordListLoad bot = LoadWordList(ContentPath(botWordListFile));
    ASSERT_TRUE(bot.text) << bot.error;
    WordTries tries;
    tries.AddList(*bot.text);
    const std::vector<SelfPlayPosition> positions = SelfPlayPositions(tries, *bot.text, 4, 41);
    ASSERT_GE(positions.size(), 20u);
    std::mt19937 random(5);
    for (std::size_t p = 0; p < positions.size(); ++p) {
        SCOPED_TRACE("position " + std::to_string(p));
        const Grid<int32_t> bonuses = RandomBonuses(random, 5);
        const std::optional<Turn> found =
            FindBestScoringTurn(tries.ForSearch(), positions[p].field, positions[p].used, &bonuses);
        ExpectBestScoring(*bot.text, found, positions[p].field, bonuses, positions[p].used);
        // Without bonuses the best score is the longest word, the top length strength's move.
        EXPECT_EQ(FindBestScoringTurn(tries.ForSearch(), positions[p].field, positions[p].used, nullptr),
                  tries.BestTurn(positions[p].field, positions[p].used, Difficulty::Master));
    }
}

}  // namespace
}  // namespace LettrixGame
