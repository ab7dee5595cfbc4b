// Every button of the game screen that throws a running game away asks first: "Нет" leaves the
// game exactly as it was, "Да" takes the step.
#include "TinyBoard.h"

#include "game/SavedGame.h"

#include "platform/DataFolder.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::Turn;

TEST(Confirmations, EachStepThatThrowsTheGameAwayAsksAndNoChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> taps;  // to the button
        std::u16string question;
    };
    const std::vector<Case> cases = {
        {"surrender", {"Surrender"}, u"Сдаться?"},
        {"the screen's menu: new game", {"MenuButton", "NewGameButton"}, u"Начать новую игру?"},
        {"the settings: new game", {"MenuButton", "SettingsButton", "PlayButton"}, u"Начать новую игру?"},
    };
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    const Platform::DataFolder& folder = *app.GetWorld().GetServices().dataFolder;
    GameDriver driver(app);
    const auto startAndPlayAWord = [&] {
        StartTinyGame(app, GameMode::TwoOnOneDevice);
        driver.EnterMove(Turn{u'м', 2, 3, u"ом"});
        driver.PressOk();  // no later OK, so no waiting out its lock
    };
    const auto open = [&](const Case& c) {
        for (const std::string& tap : c.taps) {
            ASSERT_TRUE(app.Tap(tap)) << tap;
            app.RunFrames(3);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAndPlayAWord();
        ASSERT_FALSE(HasFatalFailure());
        open(c);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(driver.Label("ConfirmWindow/Question"), c.question);
        ASSERT_TRUE(AnswerQuestion(app, false));
        app.RunFrames(2);
        // Nothing happened: the same game, its move, its turn, still kept for continuing.
        EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::InProgress);
        EXPECT_FALSE(driver.GameScreen().IsGameOverShown());
        EXPECT_EQ(Lettrix::lastWord, 1);
        EXPECT_EQ(driver.Label("PlayerWords"), u"ом\n");
        EXPECT_FALSE(driver.GameScreen().isPlayerTurn);
        EXPECT_TRUE(folder.Exists(LettrixGame::savedGameFile));
    }
    // "Да": a surrender ends the game; a new game starts afresh and forgets the old one.
    startAndPlayAWord();
    open(cases[0]);
    ASSERT_TRUE(AnswerQuestion(app, true));
    app.RunFrames(2);
    EXPECT_TRUE(driver.GameScreen().IsGameOverShown());
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::Won);

    startAndPlayAWord();
    open(cases[1]);
    app.RunFrames(1);
    ASSERT_TRUE(app.Tap("ConfirmYes"));
    EXPECT_FALSE(folder.Exists(LettrixGame::savedGameFile));
    driver.GameScreen().dictionary = TinyWordList();  // the new screen, before its start
    app.RunFrames(2);
    EXPECT_EQ(Lettrix::lastWord, 0);
    EXPECT_EQ(driver.Label("PlayerWords"), u"");
    EXPECT_TRUE(driver.GameScreen().IsRunning());
}

}  // namespace
}  // namespace GameTests
