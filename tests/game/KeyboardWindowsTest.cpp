// The game screen's windows from the keyboard: a question over the board and the game-over
// window take the Tab focus to their own buttons (their shade covers the board's), and Enter
// answers.
#include "TinyBoard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::Turn;

std::string Focused(Platform::HeadlessApp& app) {
    const Platform::GameObject* focused = app.GetWorld().Focus().Focused();
    return focused != nullptr ? focused->name : "";
}

// The names Tab reaches in `presses` presses.
std::set<std::string> Reached(Platform::HeadlessApp& app, int presses) {
    std::set<std::string> names;
    for (int k = 0; k < presses; ++k) {
        app.PressKey(Platform::Key::Tab);
        app.RunFrames(1);
        names.insert(Focused(app));
    }
    return names;
}

bool TabTo(Platform::HeadlessApp& app, const std::string& name) {
    for (int k = 0; k < 30; ++k) {
        app.PressKey(Platform::Key::Tab);
        app.RunFrames(1);
        if (Focused(app) == name) return true;
    }
    return false;
}

TEST(KeyboardWindows, AQuestionAndTheGameOverWindowKeepTheFocusToTheirButtons) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    GameDriver driver(app);
    StartTinyGame(app, GameMode::TwoOnOneDevice);
    driver.EnterMove(Turn{u'м', 2, 3, u"ом"});
    driver.PressOk();
    ASSERT_TRUE(TabTo(app, "Surrender")) << "the board's buttons are reached by Tab";

    app.PressKey(Platform::Key::Enter);
    app.RunFrames(10);  // the question fades in
    ASSERT_EQ(driver.Label("ConfirmWindow/Question"), u"Сдаться?");
    EXPECT_EQ(Focused(app), "") << "the focus does not stay under the question";
    EXPECT_EQ(Reached(app, 4), (std::set<std::string>{"ConfirmYes", "ConfirmNo"}));
    ASSERT_TRUE(TabTo(app, "ConfirmNo"));
    app.PressKey(Platform::Key::Enter);
    app.RunFrames(3);
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::InProgress) << "no leaves the game as it was";

    ASSERT_TRUE(TabTo(app, "Surrender"));
    app.PressKey(Platform::Key::Enter);
    app.RunFrames(10);
    ASSERT_TRUE(TabTo(app, "ConfirmYes"));
    app.PressKey(Platform::Key::Enter);
    app.RunFrames(10);
    ASSERT_TRUE(driver.GameScreen().IsGameOverShown());
    EXPECT_EQ(Reached(app, 4), (std::set<std::string>{"OKToMenu", "OKPlayAgain", "OpenReview"}));

    // The review opened from the keyboard keeps the focus to its own buttons.
    ASSERT_TRUE(TabTo(app, "OpenReview"));
    app.PressKey(Platform::Key::Enter);
    app.RunFrames(3);
    ASSERT_TRUE(app.Find("GameReview")->ActiveInHierarchy());
    EXPECT_EQ(Reached(app, 6), (std::set<std::string>{"ReviewPrevious", "ReviewNext", "ReviewCopy", "ReviewClose"}));
}

}  // namespace
}  // namespace GameTests
