// How a game ends and what the game-over window says of it: the reason (read online from what
// the app saw, known offline where the game ends), the final scores and each side's words with
// their points.
#include "TinyBoard.h"

#include "game/GameEnding.h"
#include "game/GameOverSummary.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::EndReason;
using LettrixGame::Lettrix;
using LettrixGame::PlayedMove;
using LettrixGame::Turn;

// "Lw" a left word, "Rs" a right skip, "Lf" a skip the server played for the left side.
std::vector<PlayedMove> Moves(std::string_view codes) {
    // Codes are two characters and a space, hence the step of 3. The condition looks only at the
    // second character, so the last code needs no space after it: "Lw Rs" has 5 characters and
    // gives moves at 0 and 3. An empty string gives no moves.
    std::vector<PlayedMove> moves;
    for (std::size_t at = 0; at + 1 < codes.size(); at += 3) {
        // Anything but 'w' becomes the skip text "...", and 'f' also marks it as the server's
        // doing. Points are a fixed 5 throughout, since the scores that matter here come from the
        // case's own left and right.
        PlayedMove move{codes[at] == 'L', codes[at + 1] == 'w' ? u"слово" : u"...", 5};
        move.isForcedSkip = codes[at + 1] == 'f';
        moves.push_back(move);
    }
    return moves;
}

// Feeds made-up endings to the reason finder and compares the Russian text, so both the chosen
// reason and its wording are held.
TEST(OnlineEnding, TheReasonIsReadFromWhatTheAppSaw) {
    struct Case {
        const char* name;
        int32_t result;
        bool hasSentSurrender, isBoardFull, canMove;
        int32_t left, right;
        const char* moves;
        std::u16string text;
    };
    // The rows also fix which reason goes first. A sent surrender beats the scores, and a full
    // board beats "no more moves" although nobody can move then either. Skips are counted per side
    // for the rule of three: in "Lw Lf Rw Lf Rw Lf" the left side's last three moves are forced
    // skips despite the right side's words between them. One skip of its own among them, as in "Lw
    // Lf Rw Ls Rw Lf", and the ending falls back to the points.
    const std::vector<Case> cases = {
        {"this app gave up", GameOverStatus::Lost, true, false, true, 9, 3, "Lw Rw", u"Вы сдались"},
        {"the last cell filled, the higher score won", GameOverStatus::Won, false, true, false, 9, 3, "Lw Rw Lw",
         u"Поле заполнено"},
        {"the last cell filled, equal scores", GameOverStatus::Draw, false, true, false, 5, 5, "Lw Rw",
         u"Поле заполнено"},
        {"six skips in a row", GameOverStatus::Draw, false, false, true, 5, 5, "Lw Rs Ls Rs Ls Rs Ls",
         u"Шесть пропусков подряд"},
        {"three of this app's moves passed by the server", GameOverStatus::Lost, false, false, true, 9, 3,
         "Lw Lf Rw Lf Rw Lf", u"Время хода вышло три раза подряд"},
        {"one of the three skips this app's own", GameOverStatus::Lost, false, false, true, 3, 9, "Lw Lf Rw Ls Rw Lf",
         u"Партия окончена по очкам"},
        {"the opponent skipped three times", GameOverStatus::Won, false, false, true, 3, 9, "Rw Rs Lw Rs Lw Rs",
         u"Соперник пропустил три хода подряд"},
        {"no word for the side to move", GameOverStatus::Won, false, false, false, 9, 3, "Lw Rw", u"Ходов больше нет"},
        {"a win the board does not explain", GameOverStatus::Won, false, false, true, 3, 9, "Lw Rw",
         u"Соперник сдался или вышел из игры"},
        {"a loss against the scores", GameOverStatus::Lost, false, false, true, 9, 3, "Lw Rw",
         u"Партия окончена сервером"},
        {"a draw with words left", GameOverStatus::Draw, false, false, true, 5, 5, "Lw Rw",
         u"Партия окончена по очкам"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled by position, so the values must keep the order of the view's fields; swapping two
        // flags or the two scores would still compile.
        LettrixGame::OnlineEndView view{c.result, c.hasSentSurrender, c.isBoardFull, c.canMove, c.left,
                                        c.right,  Moves(c.moves)};
        EXPECT_EQ(LettrixGame::EndReasonText(LettrixGame::OnlineEndReason(view), GameMode::Online, u""), c.text);
    }
}

// Index of the result picture that is showing, taken from the window's first six children, or -1
// when the window is closed or shows none of them. The window must exist in the loaded scene.
int ShownResult(Platform::HeadlessApp& app) {
    Platform::GameObject* window = app.Find("GameOver");
    for (std::size_t k = 0; k < 6; ++k)
        if (window->ActiveSelf() && window->Child(k)->ActiveSelf()) return static_cast<int>(k);
    return -1;
}

// Fixture for games that are played to their end. It starts no game itself, because the tests need
// different modes; each one starts its own on the shared app, and the table test does so once per
// row.
class Endings : public ::testing::Test {
protected:
    // Gives up as a person would: the button, then "Да" to the question. A failed ASSERT returns
    // from this helper only, so callers check HasFatalFailure before they go on.
    void Surrender() {
        ASSERT_TRUE(app_.Tap("Surrender"));
        ASSERT_TRUE(AnswerQuestion(app_, true));
    }

    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
    GameDriver driver_{app_};
};

TEST_F(Endings, TheWindowSaysWhyEachOfflineGameEnded) {
    struct Case {
        const char* name;
        int32_t mode;
        // Run only after the row's game has started, since the steps need a board and a side to
        // move.
        std::function<void()> play;
        int shown;              // the result child of the window
        std::u16string winner;  // in a game on one device
        std::u16string reason;
    };
    const std::vector<Case> cases = {
        {"the person gives up against the computer", GameMode::AgainstComputer, [&] { Surrender(); }, 0, u"",
         u"Вы сдались"},
        {"the right side gives up", GameMode::TwoOnOneDevice,
         [&] {
             // The left side's word passes the turn on, so the surrender that follows is the right
             // side's and the left one wins.
             driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
             Surrender();
         },
         2, u"Левый", u"Правый сдаётся"},
        {"nobody can make a word", GameMode::TwoOnOneDevice,
         [&] {
             // After "ом" one word is left on the board, "во", which the engine finds for the
             // right side. Both score 2, so the game ends as a draw, result 5.
             driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
             driver_.PlayMove(*Lettrix::GetTurn());
         },
         5, u"", u"Ходов больше нет"},
        {"the last free cell is taken", GameMode::TwoOnOneDevice,
         [&] {
             // Fills the free cells other than (2, 3) directly in the record, with no moves and no
             // points. The word entered next takes the last free cell and wins by 2 : 0.
             for (int32_t x = 0; x < 5; ++x)
                 for (int32_t y = 0; y < 5; ++y)
                     if ((*Lettrix::field)(x, y) == u' ' && !(x == 2 && y == 3)) (*Lettrix::field)(x, y) = u'ъ';
             driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
         },
         2, u"Левый", u"Поле заполнено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again on the same app replaces the finished game of the row before, including
        // its open window.
        StartTinyGame(app_, c.mode);
        c.play();
        // The row's steps run inside a lambda, where a failed ASSERT leaves only the lambda;
        // without this check the test would go on with a half-played game.
        ASSERT_FALSE(HasFatalFailure());
        app_.RunFor(std::chrono::seconds(2));  // the other side's word, if any, lights up first
        ASSERT_TRUE(driver_.GameScreen().IsGameOverShown());
        EXPECT_EQ(ShownResult(app_), c.shown);
        // Only the result for a win on one device names a winner, so the other rows leave this
        // blank and skip the label.
        if (!c.winner.empty()) {
            EXPECT_EQ(driver_.Label("Result2/Winner"), c.winner);
        }
        EXPECT_EQ(driver_.Label("GameOver/Reason"), c.reason);
    }
}

TEST_F(Endings, OnlineASurrenderThisAppSentIsTheReasonOfTheLoss) {
    StartOnlineBoard(app_);
    // The test hands the turn over itself, as there is no real server to do it, and the frames let
    // the screen take it in.
    Lettrix::isPlayerTurn = true;
    app_.RunFrames(2);
    Surrender();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::InProgress);  // the server's result ends an online game
    // Plays the server's part by setting the result. The screen notices it on its next frames and
    // must still know that this app asked to surrender.
    Lettrix::gameOverStatus = GameOverStatus::Lost;
    app_.RunFrames(2);
    // An online loss has its own picture, 3, unlike the 0 of a loss against the computer.
    EXPECT_EQ(ShownResult(app_), 3);
    EXPECT_EQ(driver_.Label("GameOver/Reason"), u"Вы сдались");
}

TEST_F(Endings, TheSummaryListsEachSidesWordsWithThePointsTheyScored) {
    StartTinyGame(app_, GameMode::TwoOnOneDevice);
    (*Lettrix::bonuses)(2, 3) = BonusKind::DoubleWord;
    // Enters the word without OK, because the preview of its points exists only until the move is
    // confirmed.
    driver_.EnterMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(HasFatalFailure());
    // Before OK the board shows what the word would score, bonus included.
    app_.RunFrames(1);
    EXPECT_TRUE(app_.Find("WordPoints")->ActiveInHierarchy());
    // "ом" is worth 2, and the double word bonus on the cell of its new letter makes it 4.
    EXPECT_EQ(driver_.Label("WordPoints/Points"), u"+4");
    driver_.PressOk();
    // Pressing OK locks it for a while. The next move needs it again, so the lock is waited out
    // here.
    app_.RunFor(std::chrono::milliseconds(3100));
    EXPECT_FALSE(app_.Find("WordPoints")->ActiveInHierarchy());
    driver_.PlayMove(*Lettrix::GetTurn());  // "во" for the right side, and nobody can move
    ASSERT_FALSE(HasFatalFailure());
    app_.RunFrames(2);
    ASSERT_TRUE(driver_.GameScreen().IsGameOverShown());
    // The left side's 4 includes the bonus; the right side's "во" has none and stays at 2. The
    // points columns below must add up to these scores.
    EXPECT_EQ(driver_.Label("FinalScores"), u"4 : 2");
    EXPECT_EQ(driver_.Label("LeftName"), u"Левый");
    EXPECT_EQ(driver_.Label("LeftWords"), u"ом");
    EXPECT_EQ(driver_.Label("LeftPoints"), u"+4");
    EXPECT_EQ(driver_.Label("RightWords"), u"во");
    EXPECT_EQ(driver_.Label("RightPoints"), u"+2");
    // Both words have two letters; on a tie the one played first is named.
    EXPECT_EQ(driver_.Label("LongestWord"), u"Самое длинное слово: «ом», 2 буквы");
    // A game for two on one device leaves the experience alone, but the left side's win still
    // counts in the series.
    EXPECT_EQ(driver_.Label("Experience"), u"Игра вдвоём: опыт не меняется    Серия 1 : 0");
}

// Pure text helpers, tested without an app.
TEST(GameOverSummary, CountsLettersAndSignsPointsAsRussianReads) {
    EXPECT_EQ(LettrixGame::LettersText(1), u"1 буква");
    EXPECT_EQ(LettrixGame::LettersText(3), u"3 буквы");
    EXPECT_EQ(LettrixGame::LettersText(5), u"5 букв");
    // 12 ends in 2 like a number that takes "буквы", but the teens take "букв"; 21 goes by its
    // last digit again and reads like 1.
    EXPECT_EQ(LettrixGame::LettersText(12), u"12 букв");
    EXPECT_EQ(LettrixGame::LettersText(21), u"21 буква");
    // The signed number is the new total minus the old one: 30 - 20 gives +10, and 10 - 20 gives
    // −10. The minus is the typographic sign, not the ASCII hyphen, so comparisons must use the
    // same character.
    EXPECT_EQ(LettrixGame::ExperienceText(1, 20, 30), u"Опыт: +10, всего 30");
    EXPECT_EQ(LettrixGame::ExperienceText(0, 20, 10), u"Опыт: −10, всего 10");
    // Skips are not words; a word on a minus bonus shows what it cost.
    const std::vector<PlayedMove> moves = {{true, u"кот", -1},
                                           {false, u"...", std::nullopt},
                                           {true, u"...", std::nullopt},
                                           {true, u"окно", 4},
                                           {false, u"сон", std::nullopt}};
    // A skip is left out of the words and the points alike; dropping it from one column only would
    // shift the lines against each other.
    EXPECT_EQ(LettrixGame::ColumnOf(moves, true).words, u"кот\nокно");
    EXPECT_EQ(LettrixGame::ColumnOf(moves, true).points, u"−1\n+4");
    EXPECT_EQ(LettrixGame::ColumnOf(moves, false).points, u"");  // a rejoined table's words lost their bonuses
    // The skips between the words do not take part, and "окно" with 4 letters beats the two words
    // of 3.
    EXPECT_EQ(LettrixGame::LongestWordText(moves), u"Самое длинное слово: «окно», 4 буквы");
}

}  // namespace
}  // namespace GameTests
