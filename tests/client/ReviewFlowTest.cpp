// The kept games reopened from the player card: two games played in the app, both reviewed from
// the menu, the newest first, and switched between.
#include "tests/client/AppHarness.h"

#include "game/Game.h"
#include "game/ReviewView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ClientTests {
namespace {

using LettrixGame::Lettrix;

// One move each, then the player gives up and goes back to the menu; the words the player played.
std::u16string PlayShortGame(AppHarness& harness) {
    if (!harness.StartOfflineGameFromMenu("PlayComputer")) return u"";
    GameTests::GameDriver driver(harness.App());
    const std::optional<LettrixGame::Turn> move = Lettrix::GetTurn();
    if (!move) return u"";
    driver.PlayMove(*move);
    if (!driver.WaitForOwnMove()) return u"";
    harness.App().Tap("Surrender");
    GameTests::AnswerQuestion(harness.App(), true);
    harness.App().RunFrames(3);
    harness.App().Tap("OKToMenu");
    if (!harness.WaitForScene("NewMenu")) return u"";
    harness.App().RunFrames(2);
    return move->wrd;
}

TEST(ReviewFlow, ThePlayerCardReopensTheKeptGamesNewestFirst) {
    AppHarness harness;
    harness.StartFromSplash();
    const std::u16string first = PlayShortGame(harness);
    ASSERT_FALSE(first.empty());
    const std::u16string second = PlayShortGame(harness);
    ASSERT_FALSE(second.empty());

    if (const char* dir = std::getenv("LETTRIX_SCREENSHOT_DIR"))
        harness.App().SaveScreenshot(std::filesystem::path(dir) / "client-menu-card.png");
    ASSERT_TRUE(harness.App().Tap("OpenReviews"));
    harness.App().RunFrames(2);
    ASSERT_TRUE(harness.IsShowing("GameReview"));
    LettrixGame::ReviewView& view = *harness.App().Find("GameReview")->GetComponent<LettrixGame::ReviewView>();
    ASSERT_EQ(view.GameCount(), 2u);
    ASSERT_EQ(view.Review().turns.size(), 2u);
    EXPECT_EQ(view.Review().turns[0].move.word, second);
    EXPECT_TRUE(view.Review().turns[0].best.has_value());
    EXPECT_EQ(harness.Label("ReviewHeader").substr(0, 13), u"Партия 1 из 2");
    EXPECT_FALSE(harness.IsShowing("ReviewNewerGame"));
    ASSERT_TRUE(harness.App().Tap("ReviewOlderGame"));
    EXPECT_EQ(view.ShownGame(), 1u);
    EXPECT_EQ(view.Review().turns[0].move.word, first);
    EXPECT_FALSE(harness.IsShowing("ReviewOlderGame"));
    ASSERT_TRUE(harness.App().Tap("ReviewClose"));
    EXPECT_FALSE(harness.IsShowing("GameReview"));
    EXPECT_TRUE(harness.IsShowing("MainMenu"));
}

}  // namespace
}  // namespace ClientTests
