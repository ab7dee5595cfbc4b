// The online move clock: the countdown runs from the server's start of the move, and a change
// of the wall clock during a move does not pass it.
#include "GameTestApp.h"

#include "game/DictionaryCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace GameTests {
namespace {

using LettrixGame::Grid;
using LettrixGame::Lettrix;

TEST(OnlineClock, CountsFromTheServersStartAndIgnoresWallClockChanges) {
    auto wall = std::make_shared<std::tm>();
    wall->tm_year = 126;
    wall->tm_mon = 2;
    wall->tm_mday = 29;
    wall->tm_hour = 1;
    wall->tm_min = 59;
    wall->tm_sec = 0;
    Platform::AppOptions options = SmallHeadless();
    options.localDateTime = [wall] { return *wall; };
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, options);

    Lettrix::Reset();
    Lettrix::gameMode = GameMode::Online;
    Lettrix::dict = u"слово\nом\n";
    // The server's board: the start word on the middle row, no bonuses; the local side moves.
    Lettrix::field = Grid<char16_t>(5, 5, u' ');
    for (int32_t x = 0; x < 5; ++x) (*Lettrix::field)(x, 2) = u"слово"[x];
    Lettrix::bonuses = Grid<int32_t>(5, 5, BonusKind::None);
    Lettrix::words[0] = u"слово";
    Lettrix::lastWord = 0;
    Lettrix::gameOverStatus = GameOverStatus::PlayerMovesFirst;
    Lettrix::isPlayerTurn = true;
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    app.LoadScene(LettrixScreens::gameScene);
    app.Find("Game")->GetComponent<LettrixGame::Game>()->dictionary =
        std::make_shared<const std::u16string>(*Lettrix::dict);
    app.RunFrames(2);
    GameDriver driver(app);
    EXPECT_EQ(Lettrix::turnTime, TurnTime::Online);
    // The server says this move has already run 30 seconds.
    Lettrix::serverTimeCorrect = 30000;
    app.RunFrames(1);
    EXPECT_EQ(driver.Label("Status"), u"01:26");
    // Summer time begins: the wall clock jumps an hour ahead; the move keeps its time.
    wall->tm_hour = 3;
    app.RunFor(std::chrono::seconds(10));
    EXPECT_EQ(driver.Label("Status"), u"01:16");
    EXPECT_EQ(driver.Label("PlayerWords"), u"");
    // A move confirmed by the server restarts the count.
    Lettrix::isPlayerTurn = false;
    Lettrix::realTurnStart = std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::local_days{std::chrono::year{2026} / 3 / 29} + std::chrono::hours{3} + std::chrono::minutes{59});
    app.RunFrames(1);
    EXPECT_EQ(driver.Label("Time"), u"01:56");
}

}  // namespace
}  // namespace GameTests
