// The user-level check of the social side: two `lettrix` programs in windows on virtual X
// displays against a real lettrix-server. They meet at a table; one offers friendship by the
// opponent's plate and the other accepts in the window that opens; a like follows; back in the
// menu, one invites the other from the friends list and the invitation is accepted: both sit at
// a new table. Every step is a click; where to click is measured on the same screens in the
// headless harness, and what happened is read from the server's store.
#include "tests/client/WindowHarness.h"
#include "tests/game/GameTestApp.h"
#include "tests/online/StoreValue.h"
#include "tests/online/WindowLayout.h"
#include "tests/online/WindowPlayers.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempDir.h"

#include "engine/Lettrix.h"

#include "platform/ImageCodecs.h"
#include "platform/SceneView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <thread>

namespace OnlineTests {
namespace {

using namespace std::chrono_literals;
using LettrixGame::Lettrix;
using Platform::Vector2;

// Window pixels of every place clicked, by object name (a path for the windows' buttons).
using Layout = std::map<std::string, Vector2>;

void Measure(Platform::HeadlessApp& app, Layout& layout, std::initializer_list<const char*> names) {
    for (const char* name : names) layout[name] = app.ScreenCentreOf(name).value_or(Vector2{});
}

void ShowOnly(Platform::HeadlessApp& app, const char* window) {
    app.GetWorld().SendMessage("Client", "DeactivateAllWindows");
    if (Platform::GameObject* object = app.Find(window)) object->SetActive(true);
    app.RunFrames(10);  // the window's appearance is over
}

Layout MeasureLayout(const std::filesystem::path& dataDir) {
    LayoutApp layoutApp(dataDir);
    Platform::HeadlessApp& app = layoutApp.App();
    Layout layout;
    app.LoadScene("NewMenu");
    app.RunFrames(2);
    Measure(app, layout, {"PlayOnline"});
    app.Find("MainMenu")->SetActive(false);
    app.Find("PlayOnlineMenu")->SetActive(true);
    app.RunFrames(1);
    Measure(app, layout, {"FindGame", "Friends"});
    app.Find("PlayOnlineMenu")->SetActive(false);
    Lettrix::friendsInfo = std::vector<LettrixGame::FriendInfo>{
        {7, u"Друг", LettrixGame::FriendInfo::Status::YouAreFriends, true, 0, 0, u"Новичок", 0}};
    app.Find("FriendsPanel")->SetActive(true);
    app.RunFrames(5);
    Measure(app, layout, {"FriendsList/0"});
    ShowOnly(app, "FriendActionsWindow");
    Measure(app, layout, {"FriendActionsWindow/Action0"});
    ShowOnly(app, "PlayInviteWindow");
    Measure(app, layout, {"PlayInviteWindow/Action0"});

    GameTests::StartGame(app, 0, 0);
    Measure(app, layout, {"Player2", "Surrender"});
    for (const char* window : {"OpponentActions", "FriendInviteWindow", "OpponentFriendActions"}) {
        ShowOnly(app, window);
        Measure(app, layout, {(std::string(window) + "/Action0").c_str(), (std::string(window) + "/Close").c_str()});
    }
    app.GetWorld().SendMessage("Client", "DeactivateAllWindows");
    app.Find("ConfirmWindow")->SetActive(true);
    app.RunFrames(10);
    Measure(app, layout, {"ConfirmYes"});
    app.Find("ConfirmWindow")->SetActive(false);
    app.Find("GameOver")->SetActive(true);
    app.RunFrames(2);
    Measure(app, layout, {"OKToMenu"});
    return layout;
}

std::size_t Count(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(OnlineSocialWindow, TwoWindowsBefriendLikeAndMeetAgainByAnInvitation) {
    if (!ClientTests::IsOnPath("Xvfb") || !ClientTests::IsOnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/debian-packages.txt)";
#if defined(__SANITIZE_THREAD__)
    // Its clicks follow the windows with fixed pauses, which two instrumented windows and their
    // server cannot keep; the same flows' threads run under ThreadSanitizer in
    // lettrix-online-social-tests.
    GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
    LettrixServer::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "measure");
    const Layout at = MeasureLayout(dir.Path() / "measure");
    for (const auto& [name, point] : at) ASSERT_GT(point.x, 0) << name << " was not on screen";

    LettrixServer::ServerProcess server(std::map<std::string, std::string>{{"bot_after_seconds", "300"}});
    server.Start();
    std::array<std::unique_ptr<Window>, 2> windows;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        windows[k] = std::make_unique<Window>(dir.Path() / ("window" + std::to_string(k + 1)), server.HttpPort());
        ASSERT_TRUE(windows[k]->display.IsReady()) << "Xvfb did not report its display";
        ASSERT_TRUE(windows[k]->program.IsStarted());
    }
    for (const auto& window : windows)
        ASSERT_TRUE(ClientTests::WaitFor([&] { return HasAnsweredPing(window->Log()); }, 90s))
            << window->Log() << server.Log();
    Window& a = *windows[0];
    Window& b = *windows[1];
    const auto click = [&](Window& window, const std::string& name, std::chrono::milliseconds after = 800ms) {
        const bool isClicked = window.display.Click(at.at(name));
        std::this_thread::sleep_for(after);
        return isClicked;
    };
    const auto scenes = [](const Window& window, std::string_view scene) {
        return Count(window.Log(), "scene \"" + std::string(scene) + "\" is active");
    };

    // The two meet at a table.
    for (Window* window : {&a, &b}) {
        ASSERT_TRUE(click(*window, "PlayOnline", 500ms));
        ASSERT_TRUE(click(*window, "FindGame", 100ms));
    }
    for (Window* window : {&a, &b})
        ASSERT_TRUE(ClientTests::WaitFor([&] { return scenes(*window, "Game") == 1; }, 40s)) << window->Log();
    std::this_thread::sleep_for(2500ms);

    // B offers friendship by A's plate; A accepts in the window that opens.
    ASSERT_TRUE(click(b, "Player2"));
    ASSERT_TRUE(click(b, "OpponentActions/Action0", 1500ms));
    ASSERT_TRUE(click(a, "FriendInviteWindow/Action0"));
    ASSERT_TRUE(ClientTests::WaitFor(
        [&] { return StoreValue(server.DataDir(), "SELECT count(*) FROM friendships") == "1"; }, 40s))
        << a.Log() << b.Log();

    // A likes B by the plate's window for a friend.
    ASSERT_TRUE(click(a, "Player2"));
    ASSERT_TRUE(click(a, "OpponentFriendActions/Action0"));
    ASSERT_TRUE(
        ClientTests::WaitFor([&] { return StoreValue(server.DataDir(), "SELECT count(*) FROM likes") == "1"; }, 40s));
    if (const auto screen = a.display.Screen()) {
        ASSERT_TRUE(Platform::SavePng(*screen, dir.Path() / "social-window-like.png"));
        std::filesystem::copy_file(dir.Path() / "social-window-like.png", "social-window-like.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(click(a, "OpponentFriendActions/Close"));

    // A gives the game up; both go back to the menu.
    ASSERT_TRUE(click(a, "Surrender"));
    ASSERT_TRUE(click(a, "ConfirmYes", 2500ms));
    for (Window* window : {&a, &b}) {
        ASSERT_TRUE(click(*window, "OKToMenu", 100ms));
        ASSERT_TRUE(ClientTests::WaitFor([&] { return scenes(*window, "NewMenu") == 2; }, 40s)) << window->Log();
    }
    for (Window* window : {&a, &b})
        ASSERT_TRUE(ClientTests::WaitFor([&] { return Count(window->Log(), "UserName ") >= 2; }, 40s)) << window->Log();
    std::this_thread::sleep_for(1500ms);

    // A invites B from the friends list; B accepts; both are seated at a new table.
    ASSERT_TRUE(click(a, "PlayOnline", 500ms));
    ASSERT_TRUE(click(a, "Friends", 2000ms));
    ASSERT_TRUE(click(a, "FriendsList/0"));
    ASSERT_TRUE(click(a, "FriendActionsWindow/Action0", 2000ms));
    ASSERT_TRUE(click(b, "PlayInviteWindow/Action0"));
    for (Window* window : {&a, &b})
        ASSERT_TRUE(ClientTests::WaitFor([&] { return scenes(*window, "Game") == 2; }, 40s)) << window->Log();
    const int accountA = StoredAccount(a.data), accountB = StoredAccount(b.data);
    ASSERT_TRUE(ClientTests::WaitFor(
        [&] {
            const std::string seats =
                StoreValue(server.DataDir(), "SELECT player0 || ' ' || player1 FROM running_tables ORDER BY id DESC");
            return seats == std::to_string(accountA) + " " + std::to_string(accountB) ||
                   seats == std::to_string(accountB) + " " + std::to_string(accountA);
        },
        40s));
    for (const auto& window : windows) {
        window->program.Stop();
        window->display.Stop();
    }
}

}  // namespace
}  // namespace OnlineTests
