// What a player sees at the moments that matter: the board mid-game, the computer's word
// lighting up, the keyboard, the word list, the question before a surrender, the game-over
// window and the game's review, a move typed on the keyboard, the help and the settings.
// With LETTRIX_SCREENSHOT_DIR set the pictures are saved there (docs/ keeps a copy).
#include "GameTestApp.h"

#include "platform/PixelImage.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;

class Screens : public ::testing::Test {
protected:
    void Shot(const std::string& name) {
        const Platform::PixelImage image = app_.Screenshot();
        // A picture with content: not one colour from the middle to the corner.
        EXPECT_NE(image.At(image.width / 2, image.height / 2), image.At(2, image.height - 2));
        if (const char* dir = std::getenv("LETTRIX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(app_.SaveScreenshot(std::filesystem::path(dir) / (name + ".png")));
        }
    }

    // The pictures for docs/ are taken at the default window size; a plain test run draws small.
    Platform::HeadlessApp app_{Platform::FakeClock{}, 11, [] {
                                   Platform::AppOptions options = SmallHeadless();
                                   if (std::getenv("LETTRIX_SCREENSHOT_DIR") != nullptr) {
                                       options.width = 540;
                                       options.height = 960;
                                   }
                                   return options;
                               }()};
    GameDriver driver_{app_};
};

TEST_F(Screens, ShowTheGameFromTheBoardToTheGameOverWindow) {
    StartGame(app_, GameMode::AgainstComputer, Difficulty::Schoolboy);
    for (int move = 0; move < 3; ++move) {
        ASSERT_TRUE(driver_.WaitForOwnMove());
        driver_.PlayMove(*Lettrix::GetTurn());
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(driver_.WaitForOwnMove());
    app_.RunFrames(10);
    // The next move half entered: the letter placed and part of the word traced.
    const LettrixGame::Turn next = *Lettrix::GetTurn();
    ASSERT_TRUE(driver_.ClickCell({next.i, next.j}));
    app_.RunFrames(8);
    Shot("game-keyboard");
    ASSERT_TRUE(driver_.ClickKey(next.c));
    app_.RunFrames(8);
    const std::vector<Cell> path = GameDriver::PathOf(next);
    for (std::size_t k = 0; k + 1 < path.size(); ++k) ASSERT_TRUE(driver_.ClickCell(path[k]));
    Shot("game-board-mid-game");
    ASSERT_TRUE(driver_.ClickCell(path.back()));
    driver_.PressOk();
    app_.RunFor(std::chrono::milliseconds(800));
    ASSERT_TRUE(driver_.GameScreen().isVisualizing);
    Shot("game-computer-word");
    ASSERT_TRUE(driver_.WaitForOwnMove());
    app_.RunFor(std::chrono::seconds(3));
    ASSERT_TRUE(app_.Tap("OpenWordsList"));
    app_.RunFrames(10);
    Shot("game-word-list");
    ASSERT_TRUE(app_.Tap("CloseWordsList"));
    app_.RunFrames(10);
    ASSERT_TRUE(app_.Tap("Surrender"));
    app_.RunFrames(8);
    Shot("game-confirm-surrender");
    ASSERT_TRUE(AnswerQuestion(app_, true));
    app_.RunFrames(5);
    Shot("game-over");
    ASSERT_TRUE(app_.Tap("OpenReview"));
    ASSERT_TRUE(app_.Tap("ReviewNext"));
    ASSERT_TRUE(app_.Tap("ReviewNext"));
    app_.RunFrames(5);
    Shot("game-review");
}

// Two people on one device, the left one moving by keyboard: the cursor on the new letter, the
// word typed and traced, its points beside it, and the status line naming who moves.
TEST_F(Screens, ShowAMoveTypedOnTheKeyboardInAGameForTwo) {
    app_.App().Settings().SetString("Player1", u"Аня");
    app_.App().Settings().SetString("Player2", u"Борис");
    StartGame(app_, GameMode::TwoOnOneDevice, Difficulty::Infant);
    const LettrixGame::Turn move = *Lettrix::GetTurn();
    app_.PressKey(Platform::Key::Up);  // shows the cursor
    app_.RunFrames(1);
    LettrixGame::Game& game = driver_.GameScreen();
    const LettrixGame::BoardCell from = game.CursorCell();
    for (int32_t k = 0; k < std::abs(move.i - from.x); ++k) {
        app_.PressKey(move.i > from.x ? Platform::Key::Right : Platform::Key::Left);
        app_.RunFrames(1);
    }
    for (int32_t k = 0; k < std::abs(move.j - from.y); ++k) {
        app_.PressKey(move.j > from.y ? Platform::Key::Up : Platform::Key::Down);
        app_.RunFrames(1);
    }
    ASSERT_EQ(game.CursorCell(), (LettrixGame::BoardCell{move.i, move.j}));
    app_.Type(std::u16string(1, move.c));
    app_.RunFrames(1);
    app_.Type(move.wrd);
    app_.RunFrames(3);
    ASSERT_EQ(driver_.Label("Word"), move.wrd);
    Shot("game-keyboard-play");
    app_.PressKey(Platform::Key::Enter);
    app_.RunFrames(3);
    EXPECT_EQ(driver_.Label("Status"), u"Ходит Борис");
}

TEST_F(Screens, ShowTheHelpAndTheSettings) {
    StartGame(app_, GameMode::AgainstComputer, Difficulty::Infant);
    ASSERT_TRUE(app_.Tap("HelpButton"));
    app_.RunFrames(3);
    ASSERT_TRUE(app_.Tap("NextPageButton"));
    app_.RunFrames(12);
    Shot("game-help");
    ASSERT_TRUE(app_.Tap("CloseHelp"));
    app_.RunFrames(2);
    ASSERT_TRUE(app_.Tap("MenuButton"));
    app_.RunFrames(2);
    ASSERT_TRUE(app_.Tap("SettingsButton"));
    app_.RunFrames(3);
    Shot("game-settings");
}

}  // namespace
}  // namespace GameTests
