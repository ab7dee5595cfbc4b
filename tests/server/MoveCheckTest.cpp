// The server's move check and end test on small hand-made boards.
#include "server/MoveCheck.h"

#include "server/Dictionary.h"
#include "server/GameTable.h"

#include "engine/ContentFiles.h"

#include <gtest/gtest.h>

namespace LettrixServer {
namespace {

// Rows from the top, ' ' for an empty cell.
Board MakeBoard(std::initializer_list<std::u16string_view> rows) {
    Board board = EmptyBoard();
    int r = 0;
    for (const std::u16string_view row : rows) {
        for (int x = 0; x < boardSide; ++x) board[r][x] = row[static_cast<std::size_t>(x)];
        ++r;
    }
    return board;
}

const std::unordered_set<std::u16string> words = {u"кот", u"ток", u"коса", u"сок", u"рот", u"торт", u"кто"};

TEST(MoveCheck, GivesEachRejectionItsReason) {
    const Board board = MakeBoard({u"     ", u"     ", u"котик", u"     ", u"     "});
    const std::vector<std::u16string> used = {u"котик", u"ток"};
    struct Case {
        const char* name;
        int32_t r, x;
        char16_t c;
        std::u16string word;
        MoveVerdict expected;
    };
    const std::vector<Case> cases = {
        {"two letters not in the list", 3, 0, u'о', u"ко", MoveVerdict::NotInList},
        {"a word through the new letter", 1, 1, u'р', u"рот", MoveVerdict::Accepted},
        {"row off the board", 5, 0, u'а', u"кот", MoveVerdict::Illegal},
        {"negative column", 1, -1, u'а', u"кот", MoveVerdict::Illegal},
        {"letter outside а-я", 1, 1, u'ё', u"рот", MoveVerdict::Illegal},
        {"latin letter", 1, 1, u'p', u"рот", MoveVerdict::Illegal},
        {"occupied cell", 2, 1, u'а', u"кот", MoveVerdict::Illegal},
        {"cell with no letter beside it", 0, 0, u'к', u"кот", MoveVerdict::Illegal},
        {"one-letter word", 1, 1, u'р', u"р", MoveVerdict::Illegal},
        {"26 letters", 1, 1, u'р', std::u16string(26, u'а'), MoveVerdict::Illegal},
        {"upper-case word", 1, 1, u'р', u"РОТ", MoveVerdict::Illegal},
        {"already used", 1, 2, u'т', u"ток", MoveVerdict::AlreadyUsed},
        {"start word again", 1, 2, u'т', u"котик", MoveVerdict::AlreadyUsed},
        {"not in the list", 1, 1, u'р', u"рота", MoveVerdict::NotInList},
        {"in the list, no path", 1, 0, u'с', u"сок", MoveVerdict::NoPath},
        {"path that misses the new letter", 1, 1, u'р', u"кот", MoveVerdict::NoPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckMove(board, used, words, c.r, c.x, c.c, c.word), c.expected);
    }
}

TEST(MoveCheck, NeverUsesACellTwice) {
    // "торт" would need the т of the corner twice.
    const Board board = MakeBoard({u"     ", u"     ", u" т   ", u" ор  ", u"     "});
    EXPECT_FALSE(HasPathThrough(board, 3, 2, u"торт"));
    const Board longer = MakeBoard({u"     ", u"     ", u" тт  ", u" ор  ", u"     "});
    EXPECT_TRUE(HasPathThrough(longer, 3, 2, u"торт"));
}

TEST(MoveCheck, FindsPathsThatStartAtAnyCell) {
    const Board board = MakeBoard({u"    к", u"    о", u"    т", u"     ", u"     "});
    EXPECT_TRUE(HasPathThrough(board, 0, 4, u"кот"));
    EXPECT_TRUE(HasPathThrough(board, 2, 4, u"ток"));
    EXPECT_FALSE(HasPathThrough(board, 1, 3, u"ток"));
}

TEST(AnyMove, SeesAMoveAndItsAbsence) {
    const Dictionary dictionary(u"", u"кот\nток\n");
    const Board open = MakeBoard({u"     ", u"     ", u" ко  ", u"     ", u"     "});
    EXPECT_TRUE(AnyMoveExists(dictionary.Tries().Forward(), open, std::vector<std::u16string>{u"ко"}));
    // Both words are used: nothing is left to play.
    EXPECT_FALSE(AnyMoveExists(dictionary.Tries().Forward(), open, std::vector<std::u16string>{u"кот", u"ток"}));
    // No empty cell next to a letter at all.
    Board full = EmptyBoard();
    for (auto& row : full) row.fill(u'к');
    EXPECT_FALSE(AnyMoveExists(dictionary.Tries().Forward(), full, {}));
}

}  // namespace
}  // namespace LettrixServer

namespace LettrixServer {
namespace {

TEST(AnyMove, AgreesWithFirstMoveOverWholeGames) {
    // Self-played games on the shipped lists down to their last position, where no move is left.
    static const Dictionary dictionary(LettrixGame::ContentDir());
    // The kept move of the table's end test is carried from game to game as a table carries it
    // into a rematch: a move of an earlier position, or of another board, must never answer for
    // this one.
    std::mt19937_64 random(11);
    int noMove = 0, keptAnswers = 0;
    std::optional<FoundMove> known;
    for (int game = 0; game < 12; ++game) {
        GameTable table(1, dictionary.StartWord(random), 0, random);
        for (int turn = 0; turn < 40; ++turn) {
            const auto move = FirstMove(dictionary.Tries().Forward(), table.Letters(), table.UsedWords());
            ASSERT_EQ(AnyMoveExists(dictionary.Tries().Forward(), table.Letters(), table.UsedWords()), move.has_value())
                << "game " << game << ", turn " << turn;
            const std::optional<FoundMove> before = known;
            ASSERT_EQ(AnyMoveExists(dictionary.Tries().Forward(), table.Letters(), table.UsedWords(), known),
                      move.has_value())
                << "game " << game << ", turn " << turn << ", with the kept move";
            ASSERT_EQ(known.has_value(), move.has_value());
            if (known) {
                EXPECT_EQ(CheckMove(table.Letters(), table.UsedWords(), dictionary.MainWords(), known->r, known->x,
                                    known->c, known->word),
                          MoveVerdict::Accepted);
                if (before && before->r == known->r && before->x == known->x && before->word == known->word)
                    ++keptAnswers;
            }
            if (!move) {
                ++noMove;
                break;
            }
            table.PlayWord(move->r, move->x, move->c, move->word);
        }
    }
    EXPECT_GT(noMove, 0);
    EXPECT_GT(keptAnswers, 0);  // the kept move did answer, not only the walk
}

TEST(FirstMove, FindsAMoveTheMoveCheckAccepts) {
    const Dictionary dictionary(u"", u"кот\nток\nкто\n");
    const Board board = MakeBoard({u"     ", u"     ", u" ко  ", u"     ", u"     "});
    const std::vector<std::u16string> used = {u"ко"};
    const auto move = FirstMove(dictionary.Tries().Forward(), board, used);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(CheckMove(board, used, dictionary.MainWords(), move->r, move->x, move->c, move->word),
              MoveVerdict::Accepted);
}

}  // namespace
}  // namespace LettrixServer

namespace LettrixServer {
namespace {

TEST(StartWord, FollowsTheOneIn500ReplacementRule) {
    // 2000 five-letter lines: the rule keeps the first one with probability (499/500)^1999, about 1.8%,
    // and otherwise one near the end more often than one near the start.
    std::u16string list;
    std::vector<std::u16string> words;
    for (int k = 0; k < 2000; ++k) {
        std::u16string word = u"ааааа";
        word[2] = static_cast<char16_t>(u'а' + k / 64);
        word[3] = static_cast<char16_t>(u'а' + (k / 2) % 32);
        word[4] = static_cast<char16_t>(u'а' + k % 2);
        words.push_back(word);
        list += word + u"\nкот\n";
    }
    const Dictionary dictionary(u"", list);
    std::mt19937_64 random(9);
    int first = 0, lastQuarter = 0, firstQuarter = 0;
    constexpr int draws = 4000;
    for (int k = 0; k < draws; ++k) {
        const std::u16string word = dictionary.StartWord(random);
        const auto index = std::find(words.begin(), words.end(), word) - words.begin();
        ASSERT_LT(index, 2000);
        first += index == 0;
        firstQuarter += index > 0 && index < 500;
        lastQuarter += index >= 1500;
    }
    EXPECT_NEAR(first / double(draws), 0.018, 0.01);
    EXPECT_GT(lastQuarter, firstQuarter);
    EXPECT_EQ(Dictionary(u"", u"кот\n").StartWord(random), u"");
}

}  // namespace
}  // namespace LettrixServer
