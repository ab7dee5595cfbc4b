// Where a player clicks in the real program's window, measured on the same screens in the
// headless harness at window size: a change of layout then moves the clicks with it.
#pragma once
#include "tests/client/RefusingPort.h"
#include "tests/game/GameTestApp.h"

#include "client/MenuScreen.h"
#include "content/screens/GameScreen.h"

#include "engine/Lettrix.h"

#include "platform/DataFolder.h"
#include "platform/HeadlessApp.h"

namespace ClientTests {

inline constexpr int windowWidth = 540, windowHeight = 960;

struct ClickPoints {
    Platform::Vector2 playComputer, newGame, skipTurn;
};

inline ClickPoints MeasureClickPoints() {
    Platform::AppOptions options = GameTests::SmallHeadless();
    options.width = windowWidth;
    options.height = windowHeight;
    Platform::HeadlessApp app(Platform::FakeClock{}, 1, options);
    LettrixGame::Lettrix::Reset();
    // Kept off any server that may run on this machine.
    const RefusingPort refusing;
    app.GetWorld().GetServices().dataFolder->Write("server.conf", refusing.ServerConfig());
    LettrixGame::Lettrix::port = refusing.Port();
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    LettrixClient::RegisterMenuScreen(app.GetWorld());
    ClickPoints points;
    app.LoadScene("NewMenu");
    app.RunFrames(2);
    points.playComputer = app.ScreenCentreOf("PlayComputer").value_or(Platform::Vector2{});
    app.Tap("PlayComputer");
    app.RunFrames(2);
    points.newGame = app.ScreenCentreOf("PlayButton").value_or(Platform::Vector2{});
    app.LoadScene("Game");
    app.RunFrames(2);
    points.skipTurn = app.ScreenCentreOf("SkipTurn").value_or(Platform::Vector2{});
    return points;
}

}  // namespace ClientTests
