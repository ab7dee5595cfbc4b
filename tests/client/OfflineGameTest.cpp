// An offline game inside the whole app: the in-game menu asks before it throws a running game
// away, a game for two on one device leaves the account's experience alone, and a game the app
// was closed in is offered at the next start and continues where it stood.
#include "tests/client/AppHarness.h"

#include "game/Game.h"
#include "game/GameText.h"
#include "game/SavedGame.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace ClientTests {
namespace {

using LettrixGame::Lettrix;

// One game goes through both questions, so each refusal must leave the words, the running screen
// and the saved file as the next round expects them; only the yes at the end gives the game up.
TEST(OfflineGame, TheInGameMenuAsksBeforeANewGameOrLeavingAndNoChangesNothing) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
    GameTests::GameDriver driver(harness.App());
    driver.PlayMove(*Lettrix::GetTurn());
    // It must be the player's turn again before the questions start, so that nothing of the
    // computer's reply is still under way while the checks look for changes.
    ASSERT_TRUE(driver.WaitForOwnMove());
    const std::u16string words = driver.Label("PlayerWords");
    const Platform::DataFolder& folder = *harness.World().GetServices().dataFolder;
    struct Case {
        const char* button;
        std::u16string question;
        bool closesByBack;  // the Back key answers "Нет" too
    };
    // The two refusals differ on purpose: NewGame is answered through the question's own button,
    // ToMenu by the Back key.
    for (const Case& c : {Case{"NewGame", u"Начать новую игру?", false}, Case{"ToMenu", u"Выйти в меню?", true}}) {
        SCOPED_TRACE(c.button);
        harness.App().PressKey(Platform::Key::Back);
        harness.App().RunFrames(2);
        ASSERT_TRUE(harness.App().Tap(c.button));
        harness.App().RunFrames(2);
        EXPECT_FALSE(harness.IsShowing("InGameMenu"));
        EXPECT_EQ(harness.Label("ConfirmWindow/Question"), c.question);
        if (c.closesByBack) {
            harness.App().PressKey(Platform::Key::Back);
            harness.App().RunFrames(2);
            EXPECT_FALSE(harness.IsShowing("ConfirmWindow"));
            EXPECT_FALSE(harness.IsShowing("InGameMenu"));  // the Back key only closed the question
        } else {
            ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), false));
        }
        // A scene change started by mistake would not show in the very next frame, so ten frames
        // pass before the checks that nothing happened.
        harness.App().RunFrames(10);
        EXPECT_EQ(harness.App().ActiveScene(), "Game");
        EXPECT_FALSE(harness.IsShowing("LoadingScreen"));
        EXPECT_EQ(driver.Label("PlayerWords"), words);
        EXPECT_TRUE(driver.GameScreen().IsRunning());
        // This also gives the last check its meaning: the file is there after each refusal, so its
        // absence after the yes comes from leaving.
        EXPECT_TRUE(folder.Exists(LettrixGame::savedGameFile));
    }
    // "Да" leaves: the game is given up, and not kept for continuing.
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    ASSERT_TRUE(harness.App().Tap("ToMenu"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    EXPECT_FALSE(folder.Exists(LettrixGame::savedGameFile));
}

TEST(OfflineGame, AGameForTwoOnOneDeviceLeavesTheAccountsExperienceAndRankAlone) {
    const std::filesystem::path dir = FreshDataDir("hotseat");
    {
        // The block ends this store's life before the harness starts an app on the same folder, so
        // the two never hold the settings at once.
        Platform::SettingsStore seeded(dir / "settings.txt");
        // A value other than zero shows a loss as well as a gain, and a key that vanished would
        // read as the fallback 0 below, not as 50.
        seeded.SetInt("UserExp", 50);
        seeded.SetString("UserRank", u"Знаток");
    }
    AppHarness harness(dir);
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
    // The left side skips and the right one gives up: a win for the left, worth nothing here.
    ASSERT_TRUE(harness.App().Tap("SkipTurn"));
    harness.App().RunFrames(2);
    ASSERT_TRUE(harness.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    harness.App().RunFrames(3);
    EXPECT_EQ(Lettrix::gameOverStatus, LettrixGame::GameOverStatus::Won);
    // The expected sentence is 29 UTF-16 units long, so whatever the label says after it is not
    // compared.
    EXPECT_EQ(harness.Label("Experience").substr(0, 29), u"Игра вдвоём: опыт не меняется");
    EXPECT_EQ(Lettrix::userExp, 50);
    ASSERT_TRUE(harness.App().Tap("OKToMenu"));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    // The experience is checked in three places, the value in memory, the menu's label and the
    // stored setting, because a change could reach one without the others.
    EXPECT_EQ(harness.Label("PlayerExp"), u"50");
    EXPECT_EQ(harness.App().App().Settings().GetInt("UserExp", 0), 50);
    EXPECT_EQ(harness.App().App().Settings().GetString("UserRank"), u"Знаток");
    std::filesystem::remove_all(dir);
}

// Four runs of the app share one data folder, each in its own block so that the harness closes the
// app before the next one opens: play, resume and finish, find nothing to offer, then refuse an
// offer.
TEST(OfflineGame, AGameTheAppWasClosedInIsOfferedAtTheNextStartAndContinues) {
    const std::filesystem::path dir = FreshDataDir("resume");
    LettrixGame::Grid<char16_t> board;
    std::u16string playerWords, botWords, scores;
    std::string savedText;
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        // With a fresh folder nothing is offered, so the window in the second run can only come
        // from the game played here.
        EXPECT_FALSE(harness.IsShowing("ResumeWindow"));
        ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
        GameTests::GameDriver driver(harness.App());
        driver.PlayMove(*Lettrix::GetTurn());
        ASSERT_TRUE(driver.WaitForOwnMove());
        // The board is copied by value, because the field is static and the next run works on the
        // same variable.
        board = *Lettrix::field;
        playerWords = driver.Label("PlayerWords");
        botWords = driver.Label("BotWords");
        scores = driver.Label("PlayerScores") + u" : " + driver.Label("BotScores");
        // The text is taken while the game is unfinished; the third run writes it back, which
        // makes an open game again without playing one.
        savedText = *harness.World().GetServices().dataFolder->Read(LettrixGame::savedGameFile);
    }  // the app closes with the game on the board
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        ASSERT_TRUE(harness.IsShowing("ResumeWindow"));
        EXPECT_EQ(harness.Label("ResumeWindow/Text"), u"Против компьютера, счёт " + scores);
        ASSERT_TRUE(harness.App().Tap("ContinueGame"));
        ASSERT_TRUE(harness.WaitForScene("Game"));
        // If the resumed game wrongly gave the computer the move, this leaves it time to show in
        // the words and scores compared below.
        harness.App().RunFor(2s);
        GameTests::GameDriver driver(harness.App());
        EXPECT_EQ(Lettrix::gameMode, LettrixGame::GameMode::AgainstComputer);
        EXPECT_EQ(*Lettrix::field, board);
        EXPECT_EQ(driver.Label("PlayerWords"), playerWords);
        EXPECT_EQ(driver.Label("BotWords"), botWords);
        EXPECT_EQ(driver.Label("PlayerScores") + u" : " + driver.Label("BotScores"), scores);
        EXPECT_TRUE(driver.GameScreen().isPlayerTurn);
        driver.PlayMove(*Lettrix::GetTurn());  // and it plays on
        // Each move adds one line: one from before the app was closed and one played just now make
        // 2, so the new word joined the restored list and did not replace it.
        EXPECT_EQ(LettrixGame::CountLineFeeds(driver.Label("PlayerWords")), 2);
        ASSERT_TRUE(driver.WaitForOwnMove());
        // Giving up must delete the saved file, and the third run depends on that to start without
        // an offer.
        ASSERT_TRUE(harness.App().Tap("Surrender"));
        ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
        harness.App().RunFrames(2);
        EXPECT_FALSE(harness.World().GetServices().dataFolder->Exists(LettrixGame::savedGameFile));
    }
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        EXPECT_FALSE(harness.IsShowing("ResumeWindow")) << "a finished game is not offered";
        // "Нет" to the offer drops the game.
        harness.World().GetServices().dataFolder->Write(LettrixGame::savedGameFile, savedText);
    }
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        ASSERT_TRUE(harness.IsShowing("ResumeWindow"));
        ASSERT_TRUE(harness.App().Tap("DropGame"));
        // BlockRect is an object apart from the window and has to go with it, or the tap on the
        // menu below would have no use.
        EXPECT_FALSE(harness.IsShowing("BlockRect"));
        EXPECT_FALSE(harness.World().GetServices().dataFolder->Exists(LettrixGame::savedGameFile));
        EXPECT_TRUE(harness.App().Tap("PlayComputer"));  // the menu works again
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ClientTests
