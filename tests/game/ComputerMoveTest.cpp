// The other side's move: the computer's word is applied at once and then lit up cell by cell;
// the game-over window waits for the animation; a word that cannot be traced still finishes;
// a bonus badge stays readable on the letter placed over it.
#include "TinyBoard.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::Turn;

TEST(ComputerMove, LightsUpItsWordBeforeTheGameOverWindowOpens) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    StartTinyGame(app, GameMode::AgainstComputer);
    GameDriver driver(app);
    driver.EnterMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    driver.PressOk();
    // The computer's only word is "во": scored and listed at once, then animated.
    LettrixGame::Game& game = driver.GameScreen();
    EXPECT_TRUE(game.isVisualizing);
    EXPECT_EQ(driver.Label("BotWords"), u"во\n");
    EXPECT_EQ(driver.Label("BotScores"), u"2");
    EXPECT_EQ(driver.Label("Word"), u"во");
    const Turn move = game.botTurn;
    EXPECT_EQ((*Lettrix::colors)(move.i, move.j), CellColor::NewLetter);
    app.RunFor(std::chrono::milliseconds(500));
    int lit = 0;
    for (int32_t x = 0; x < 5; ++x)
        for (int32_t y = 0; y < 5; ++y) lit += (*Lettrix::colors)(x, y) == CellColor::InWord ? 1 : 0;
    EXPECT_GE(lit, 1);
    // Nobody can move after "ом" and "во"; the window waits for the animation to end.
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::InProgress);
    EXPECT_FALSE(app.Find("GameOver")->ActiveSelf());
    app.RunFor(std::chrono::milliseconds(1500));
    EXPECT_FALSE(game.isVisualizing);
    EXPECT_EQ(Lettrix::gameOverStatus, GameOverStatus::Draw);
    app.RunFrames(2);
    EXPECT_TRUE(app.Find("GameOver")->ActiveSelf());
    EXPECT_TRUE(app.Find("GameOver")->Child(5)->ActiveSelf());
    for (int32_t x = 0; x < 5; ++x)
        for (int32_t y = 0; y < 5; ++y) EXPECT_EQ((*Lettrix::arrows)(x, y), CellArrow::None);
}

TEST(ComputerMove, AnOpponentWordThatCannotBeTracedStillFinishes) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    StartOnlineBoard(app);
    GameDriver driver(app);
    LettrixGame::Game& game = driver.GameScreen();
    EXPECT_FALSE(game.isPlayerTurn);
    // The server's word does not lie on the board through its cell.
    Lettrix::isPlayerTurn = true;
    game.OpponentTurn(Turn{u'ж', 0, 0, u"жук"});
    EXPECT_FALSE(game.isVisualizing);
    EXPECT_EQ((*Lettrix::field)(0, 0), u'ж');
    EXPECT_EQ(driver.Label("BotWords"), u"жук\n");
    EXPECT_TRUE(game.isPlayerTurn);
    app.RunFrames(2);
    EXPECT_EQ((*Lettrix::colors)(0, 1), CellColor::MayPlace);  // the local side may move again
}

TEST(ComputerMove, OnlineTheBoardTakesNoTouchWhileTheOpponentsWordIsShown) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    StartOnlineBoard(app);
    GameDriver driver(app);
    LettrixGame::Game& game = driver.GameScreen();
    // The echo hands the move over at once; the word is shown for a second or two.
    Lettrix::isPlayerTurn = true;
    game.OpponentTurn(Turn{u'к', 0, 3, u"кс"});
    ASSERT_TRUE(game.isVisualizing);
    ASSERT_TRUE(driver.ClickCell({4, 3}));
    app.RunFrames(8);
    EXPECT_FALSE(app.Find("CloseLetterBoard")->ActiveInHierarchy())
        << "a trace begun now would be wiped by the word's end";
    app.RunFor(std::chrono::seconds(3));
    ASSERT_FALSE(game.isVisualizing);
    ASSERT_TRUE(driver.ClickCell({4, 3}));
    app.RunFrames(8);
    EXPECT_TRUE(app.Find("CloseLetterBoard")->ActiveInHierarchy());
}

// The badge of a bonus cell would hide under the letter placed there; it moves to the tile's
// corner, small and in front, until the move is played or taken back.
TEST(BonusBadge, StaysReadableOnTheTilePlacedOverIt) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    StartOnlineBoard(app, std::pair{Cell{2, 3}, LettrixGame::BonusKind::DoubleWord});
    Lettrix::isPlayerTurn = true;
    app.RunFor(std::chrono::seconds(2));
    GameDriver driver(app);
    Platform::GameObject* badge = nullptr;
    app.Find("Field")->ForEachInSubtree([&](Platform::GameObject& object) {
        if (object.GetComponent<LettrixGame::Bonus>() != nullptr) badge = &object;
    });
    ASSERT_NE(badge, nullptr);
    const auto place = [&] { return badge->transform.localPosition; };
    EXPECT_EQ(place().x, 2.0f);
    EXPECT_GT(place().z, 0.0f);  // behind the empty cell's marker, whole
    ASSERT_TRUE(driver.ClickCell({2, 3}));
    app.RunFrames(8);
    ASSERT_TRUE(driver.ClickKey(u'м'));
    app.RunFrames(2);
    EXPECT_GT(place().x, 2.2f);
    EXPECT_GT(place().y, 3.2f);
    EXPECT_LT(place().z, -0.1f);  // in front of the tile
    EXPECT_LT(badge->transform.localScale.x, 0.7f);
    ASSERT_TRUE(app.Tap("Cancel"));
    app.RunFrames(2);
    EXPECT_EQ(place().x, 2.0f);
    EXPECT_EQ(badge->transform.localScale.x, 1.0f);
}

}  // namespace
}  // namespace GameTests
