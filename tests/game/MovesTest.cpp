// The local player's moves on a tiny word list: every rejection of OK, two-person games that
// end by surrender and by nobody being able to move, the move clock and the OK button's lock.
#include "TinyBoard.h"

#include "game/ChangeStatusBarColor.h"
#include "game/Controls.h"
#include "game/GameText.h"

#include "platform/Audio.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::Turn;

// Plays a two-person game on a small board through the pointer and reads the outcome from labels,
// messages and the static Lettrix state. The left side moves first and is the one isPlayerTurn
// stands for; one driver enters the moves of both sides. PlayMove waits past the OK button's lock,
// while a test that calls PressOk itself has to let that time pass. Tests that need player names
// or a move limit start the game again after SetUp.
class Moves : public ::testing::Test {
protected:
    void SetUp() override { StartTinyGame(app_, GameMode::TwoOnOneDevice); }

    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
    GameDriver driver_{app_};
};

TEST_F(Moves, TheStartWordLiesOnTheMiddleRow) {
    EXPECT_EQ(Lettrix::words[0], u"слово");
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ((*Lettrix::field)(x, 2), u"слово"[x]);
    // The cells next to it are offered, the others are not.
    EXPECT_EQ((*Lettrix::colors)(2, 3), CellColor::MayPlace);
    // The word lies on y = 2, so this cell, two above it, touches no letter.
    EXPECT_EQ((*Lettrix::colors)(2, 4), CellColor::None);
}

TEST_F(Moves, EveryRejectionOfOkSaysWhy) {
    // "ом" is played first, so that a second "ом" is a used word.
    driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Lettrix::lastWord, 1);
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::u16string message;
    };
    const std::vector<Case> cases = {
        {"no cell chosen", [] {}, u"Поставьте букву"},
        {"the chosen cell is still empty",
         [&] {
             // Choosing a cell opens the letters, and closing them without a pick leaves it empty,
             // so the message is the same as with no cell chosen.
             ASSERT_TRUE(driver_.ClickCell({0, 3}));
             app_.RunFrames(8);
             ASSERT_TRUE(app_.Tap("CloseLetterBoard"));
             app_.RunFrames(8);
         },
         u"Поставьте букву"},
        {"the new letter is not in the word",
         [&] {
             ASSERT_TRUE(driver_.ClickCell({0, 3}));
             app_.RunFrames(8);
             ASSERT_TRUE(driver_.ClickKey(u'к'));
             app_.RunFrames(8);
             // The traced word is just "с", without the new "к". A one-letter word is refused too,
             // so the message shows that the missing new letter is checked first.
             ASSERT_TRUE(driver_.ClickCell({0, 2}));
         },
         u"Выделите поставленную букву"},
        {"a used word",
         [&] {
             // The "м" goes above another "о" this time: a word counts as used wherever it is
             // laid.
             driver_.EnterMove(Turn{u'м', 4, 3, u"ом"});
         },
         u"Слово уже использовано"},
        {"one letter",
         [&] {
             ASSERT_TRUE(driver_.ClickCell({4, 3}));
             app_.RunFrames(8);
             ASSERT_TRUE(driver_.ClickKey(u'м'));
             app_.RunFrames(8);
             // The word is the new letter alone, so it passes the check for that letter and is
             // still refused, with a message that does not quote it.
             ASSERT_TRUE(driver_.ClickCell({4, 3}));
         },
         u"Нет такого слова"},
        {"not in the word list",
         [&] {
             driver_.EnterMove(Turn{u'к', 4, 3, u"ок"});
         },
         u"Слова «ок» нет в словаре"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left chosen, placed or traced.
        ASSERT_TRUE(app_.Tap("Cancel"));
        c.enter();
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t playsBefore = app_.App().Sound().PlayCount();
        driver_.PressOk();
        EXPECT_EQ(Messages(app_).LastText(), c.message);
        EXPECT_GT(app_.App().Sound().PlayCount(), playsBefore);
        EXPECT_NE(app_.App().Sound().LastPlayed().find("rejected"), std::string::npos);
        // Nothing else changes: the right side still moves, one word played.
        EXPECT_EQ(Lettrix::lastWord, 1);
        EXPECT_FALSE(driver_.GameScreen().isPlayerTurn);
        // A rejected press locks OK as well; without this wait the next case's press would be
        // ignored.
        app_.RunFor(std::chrono::milliseconds(3100));
    }
}

TEST_F(Moves, NobodyCanMoveAndEqualScoresDraw) {
    driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(driver_.Label("PlayerScores"), u"2");
    driver_.PlayMove(*Lettrix::GetTurn());  // the right side's only word, "во"
    ASSERT_FALSE(HasFatalFailure());
    app_.RunFrames(2);
    EXPECT_EQ(driver_.Label("BotWords"), u"во\n");
    // Two letters each make it 2 to 2, and with both words used nobody can move, so the game ends
    // without a surrender.
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::Draw);
    ASSERT_TRUE(driver_.GameScreen().IsGameOverShown());
    EXPECT_TRUE(app_.Find("GameOver")->Child(5)->ActiveSelf());
    EXPECT_EQ(Lettrix::win, 0);
    EXPECT_EQ(Lettrix::defeat, 0);
}

TEST_F(Moves, ASurrenderInATwoPersonGameNamesTheOtherSide) {
    app_.App().Settings().SetString("Player1", u"Аня");
    app_.App().Settings().SetString("Player2", u"Борис");
    // Started again so that the names just stored are picked up.
    StartTinyGame(app_, GameMode::TwoOnOneDevice);
    EXPECT_EQ(driver_.Label("Name"), u"Аня");
    driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app_.Tap("Surrender"));  // the right side gives up
    ASSERT_TRUE(AnswerQuestion(app_, true));
    app_.RunFrames(2);
    // The result is told from the left side: it is Won because the right side, whose turn it was,
    // surrendered.
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::Won);
    Platform::GameObject* window = app_.Find("GameOver");
    ASSERT_TRUE(window->Child(2)->ActiveSelf());
    EXPECT_EQ(window->Child(2)->Child(0)->GetComponent<Platform::TextLabel>()->text, u"Аня");
    EXPECT_EQ(Lettrix::win, 1);
    EXPECT_EQ(Lettrix::userExp, 0);  // a game for two on one device earns the device's owner nothing
}

TEST_F(Moves, TheMoveClockPassesTheMoveWhenTheTimeIsUp) {
    StartTinyGame(app_, GameMode::TwoOnOneDevice, TurnTime::TwoMinutes);
    auto* statusBar = app_.Find("Game")->GetComponent<LettrixGame::ChangeStatusBarColor>();
    // The limit is 120 seconds: after 100 about 20 remain and the warning is off, after 107 about
    // 13 remain and it is on, and by 121 the move has passed.
    RunGameSeconds(app_, 100);
    EXPECT_FALSE(statusBar->badTime);
    EXPECT_EQ(driver_.Label("Status").substr(0, 3), u"00:");
    RunGameSeconds(app_, 7);
    EXPECT_TRUE(statusBar->badTime);
    EXPECT_TRUE(driver_.GameScreen().isPlayerTurn);
    RunGameSeconds(app_, 14);
    EXPECT_EQ(driver_.Label("PlayerWords"), u"...\n");
    EXPECT_FALSE(driver_.GameScreen().isPlayerTurn);
    // The right side's clock is already running, with a little under two minutes left.
    EXPECT_EQ(driver_.Label("Time").substr(0, 4), u"01:5");
    EXPECT_EQ(driver_.Label("Status"), u"Ходит Правый");
    EXPECT_EQ(Messages(app_).LastText(), u"Время хода вышло, ходит Правый");
}

TEST_F(Moves, WithoutALimitTheClockShowsDashesAndNeverPasses) {
    RunGameSeconds(app_, 130);
    EXPECT_EQ(driver_.Label("Status"), u"--:--");
    EXPECT_TRUE(driver_.GameScreen().isPlayerTurn);
    EXPECT_FALSE(app_.Find("Game")->GetComponent<LettrixGame::ChangeStatusBarColor>()->badTime);
}

TEST_F(Moves, TheOkButtonTakesOnePressInThreeSeconds) {
    const std::uint64_t before = Messages(app_).ShownCount();
    // No cell is chosen, so each accepted press shows one rejection message, and counting messages
    // counts the presses that got through.
    driver_.PressOk();
    app_.RunFor(std::chrono::seconds(1));
    driver_.PressOk();
    app_.RunFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(Messages(app_).ShownCount(), before + 1);
    app_.RunFor(std::chrono::seconds(1));
    // This comes about 3.5 seconds after the first press and 2.5 after the second, so the ignored
    // press neither waited its turn nor restarted the lock.
    driver_.PressOk();
    EXPECT_EQ(Messages(app_).ShownCount(), before + 2);
}

TEST_F(Moves, DraggingBackUndoesTheLastLetter) {
    ASSERT_TRUE(driver_.ClickCell({2, 3}));
    app_.RunFrames(8);
    ASSERT_TRUE(driver_.ClickKey(u'м'));
    app_.RunFrames(8);
    // Trace в, о, м with one drag, then back onto о.
    const auto centre = [&](Cell c) { return *driver_.CentreOf(*driver_.Field().squares(c.x, c.y)); };
    app_.PointerDown(centre({3, 2}));
    app_.RunFrames(1);
    // The last step returns to the cell before the current one: the word has grown to "вом", and
    // going back to (2, 2) drops the "м".
    for (const Cell c : {Cell{2, 2}, Cell{2, 3}, Cell{2, 2}}) {
        app_.PointerMove(centre(c));
        app_.RunFrames(1);
    }
    EXPECT_EQ(driver_.Label("Word"), u"во");
    EXPECT_EQ((*Lettrix::colors)(2, 3), CellColor::None);  // the new cell dropped out of the word
    app_.PointerUp(centre({2, 2}));
    app_.RunFrames(1);
    // A press on a letter that does not continue the word starts a new one there.
    ASSERT_TRUE(driver_.ClickCell({0, 2}));
    // (0, 2) is not next to the word's last cell (2, 2), so "с" replaces "во" instead of extending
    // it.
    EXPECT_EQ(driver_.Label("Word"), u"с");
}

}  // namespace
}  // namespace GameTests
