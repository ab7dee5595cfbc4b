// The status line says whose move it is in every mode — "Ваш ход" for the player, the name of
// whoever else moves — and a message says so when a move clock runs out, for either side.
#include "TinyBoard.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;

void StartInMode(Platform::HeadlessApp& app, int32_t mode) {
    if (mode == GameMode::Online) StartOnlineBoard(app);
    else StartTinyGame(app, mode);
}

TEST(StatusLine, SaysWhoMovesInEveryModeAndTurn) {
    struct Case {
        int32_t mode;
        bool isLeftToMove;
        std::u16string status, time;  // the left and the right half of the line
    };
    // The mover's half shows the countdown, the other one whose move it is.
    const std::vector<Case> cases = {
        {GameMode::Online, true, u"--:--", u"Ваш ход"},
        {GameMode::Online, false, u"Ходит Вера", u"--:--"},
        {GameMode::AgainstComputer, true, u"--:--", u"Ваш ход"},
        {GameMode::AgainstComputer, false, u"Ходит компьютер", u"--:--"},
        {GameMode::TwoOnOneDevice, true, u"--:--", u"Ходит Левый"},
        {GameMode::TwoOnOneDevice, false, u"Ходит Правый", u"--:--"},
    };
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    GameDriver driver(app);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.isLeftToMove ? ", left" : ", right"));
        StartInMode(app, c.mode);
        Lettrix::turnTime = TurnTime::Unlimited;  // the clock's text is not the point here
        if (c.mode == GameMode::Online) Lettrix::isPlayerTurn = c.isLeftToMove;
        else driver.GameScreen().isPlayerTurn = c.isLeftToMove;
        app.RunFrames(1);
        EXPECT_EQ(driver.Label("Status"), c.status);
        EXPECT_EQ(driver.Label("Time"), c.time);
    }
}

TEST(StatusLine, TellsWhenAMoveClockRunsOut) {
    struct Case {
        const char* name;
        int32_t mode;
        bool isLeftToMove;
        std::u16string message;
    };
    const std::vector<Case> cases = {
        {"the person against the computer", GameMode::AgainstComputer, true, u"Ваше время вышло, ход пропущен"},
        {"the player online", GameMode::Online, true, u"Ваше время вышло, ход пропущен"},
        {"the opponent online", GameMode::Online, false, u"Время соперника вышло"},
        {"the left of two on one device", GameMode::TwoOnOneDevice, true, u"Время хода вышло, ходит Правый"},
    };
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    GameDriver driver(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartInMode(app, c.mode);
        Lettrix::turnTime = 20;  // short, to keep the test quick
        if (c.mode == GameMode::Online) Lettrix::isPlayerTurn = c.isLeftToMove;
        const std::uint64_t shownBefore = Messages(app).ShownCount();
        RunGameSeconds(app, 15);  // the screen's start was two seconds ago
        EXPECT_EQ(Messages(app).ShownCount(), shownBefore);
        RunGameSeconds(app, 6);
        EXPECT_EQ(Messages(app).LastText(), c.message);
        EXPECT_EQ(Messages(app).ShownCount(), shownBefore + 1);  // once a move
    }
}

}  // namespace
}  // namespace GameTests
