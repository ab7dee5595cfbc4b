// The user-level check of online play: two `lettrix` programs, each in a window on a virtual X
// display of its own and with a data folder whose "server.conf" names a lettrix-server started
// here on loopback. Both sign in by themselves, search through the online menu, meet at a table
// and each plays one word through the pointer; a screenshot of each window is kept. Where to
// click is measured on the same screens in the headless harness; which window moves and what
// the board holds is read from the server's store, where the table's checkpoint lies; the
// pictures must show the game screen as the headless harness draws it.
#include "tests/client/WindowHarness.h"
#include "tests/game/GameTestApp.h"
#include "tests/online/WindowLayout.h"
#include "tests/online/WindowPlayers.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TempDir.h"

#include "server/Board.h"
#include "server/GameTable.h"

#include "game/DictionaryCache.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "platform/KeyValueFile.h"
#include "platform/SceneView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <map>

namespace OnlineTests {
namespace {

using namespace std::chrono_literals;
using LettrixGame::Lettrix;
using Platform::Vector2;

// Where a player clicks, in window pixels, and the game screen as the headless harness draws it.
struct Layout {
    Vector2 playOnline, findGame, ok;
    std::array<std::array<Vector2, 5>, 5> cells{};  // [x][y], y = 0 the bottom row
    std::map<char16_t, Vector2> keys;
    // The game screen's bottom row ("Меню", "Правила"), the same whatever is on the board.
    Platform::PixelImage gameScreen;
    Platform::Rect bottomRow;
};

// The mean difference of the two pictures over `rect`, per colour channel (0 to 255).
double MeanDifference(const Platform::PixelImage& a, const Platform::PixelImage& b, const Platform::Rect& rect) {
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y) {
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
            const Platform::Color p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            count += 3;
        }
    }
    return count > 0 ? sum / count : 255;
}

// The headless app at window size, kept off any server: the board with its keyboard up, then
// the menu with its online panel opened by hand (a tap needs a signed-in client).
Layout MeasureLayout(const std::filesystem::path& dataDir) {
    LayoutApp layoutApp(dataDir);
    Platform::HeadlessApp& app = layoutApp.App();
    Layout layout;
    GameTests::StartGame(app, 1, 0);
    GameTests::GameDriver driver(app);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            layout.cells[x][y] = driver.CentreOf(*driver.Field().squares(x, y)).value_or(Vector2{});
    layout.ok = app.ScreenCentreOf("OK").value_or(Vector2{});
    layout.gameScreen = app.Screenshot();
    const Platform::Vector2 size = app.App().GetRenderer().OutputSize();
    const Platform::Rect menuButton = Platform::ScreenRectOf(app.GetWorld(), *app.Find("MenuButton"), size);
    const Platform::Rect helpButton = Platform::ScreenRectOf(app.GetWorld(), *app.Find("HelpButton"), size);
    layout.bottomRow = {menuButton.x, menuButton.y, helpButton.x + helpButton.width - menuButton.x, menuButton.height};
    // Any free cell brings the keyboard up; it stands in the same place for every cell.
    const LettrixGame::Grid<int32_t>& colors = *Lettrix::colors;
    for (int x = 0; x < 5 && layout.keys.empty(); ++x) {
        for (int y = 0; y < 5 && layout.keys.empty(); ++y) {
            if (colors(x, y) != 1) continue;
            driver.ClickCell({x, y});
            app.RunFrames(8);
            Platform::GameObject* keys = driver.Field().letters;
            for (std::size_t k = 0; k < keys->ChildCount(); ++k)
                if (const auto* key = keys->Child(k)->GetComponent<LettrixGame::LetterSquare>())
                    if (const auto centre = driver.CentreOf(*keys->Child(k))) layout.keys[key->c] = *centre;
        }
    }

    app.LoadScene("NewMenu");
    app.RunFrames(2);
    layout.playOnline = app.ScreenCentreOf("PlayOnline").value_or(Vector2{});
    app.Find("MainMenu")->SetActive(false);
    app.Find("PlayOnlineMenu")->SetActive(true);
    app.RunFrames(1);
    layout.findGame = app.ScreenCentreOf("FindGame").value_or(Vector2{});
    return layout;
}

// The running table as its checkpoint holds it, with the accounts of its two seats.
struct TableView {
    std::array<int, 2> accounts{};
    LettrixServer::GameTable game;
};

std::optional<TableView> ReadTable(const std::filesystem::path& serverData) {
    sqlite3* db = nullptr;
    std::optional<TableView> view;
    if (sqlite3_open_v2((serverData / "lettrix.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT player0, player1, state FROM running_tables ORDER BY id DESC LIMIT 1", -1,
                               &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 2));
            const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 2));
            if (auto game = LettrixServer::GameTable::Decode(std::span<const std::uint8_t>(bytes, size)))
                view =
                    TableView{{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)}, std::move(*game)};
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return view;
}

TEST(OnlineWindow, TwoWindowsSignInMeetAtATableAndEachPlaysAWordThroughThePointer) {
    if (!ClientTests::IsOnPath("Xvfb") || !ClientTests::IsOnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/debian-packages.txt)";
    LettrixServer::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "measure");
    const Layout layout = MeasureLayout(dir.Path() / "measure");
    ASSERT_GT(layout.playOnline.x, 0);
    ASSERT_GT(layout.findGame.x, 0);
    ASSERT_EQ(layout.keys.size(), 32u);
    ASSERT_GT(layout.bottomRow.width, 0);
    // The moves are the engine's own, from the computer's list (a part of the server's list).
    Lettrix::Reset();
    LettrixGame::UseDictionary(LettrixGame::ShippedWordList(LettrixGame::botWordListFile));

    // No server bot: the two are to meet each other.
    LettrixServer::ServerProcess server(std::map<std::string, std::string>{{"bot_after_seconds", "120"}});
    server.Start();
    std::array<std::unique_ptr<Window>, 2> windows;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        windows[k] = std::make_unique<Window>(dir.Path() / ("window" + std::to_string(k + 1)), server.HttpPort());
        ASSERT_TRUE(windows[k]->display.IsReady()) << "Xvfb did not report its display";
        ASSERT_TRUE(windows[k]->program.IsStarted());
    }
    // The splash, then the automatic registration and the first answered ping.
    for (const auto& window : windows)
        ASSERT_TRUE(ClientTests::WaitFor([&] { return HasAnsweredPing(window->Log()); }, 30s))
            << window->Log() << server.Log();
    std::array<int, 2> accounts{};
    for (std::size_t k = 0; k < windows.size(); ++k) {
        ASSERT_TRUE(ClientTests::WaitFor([&] { return StoredAccount(windows[k]->data) > 0; }, 5s));
        accounts[k] = StoredAccount(windows[k]->data);
    }
    ASSERT_NE(accounts[0], accounts[1]);

    std::array<std::optional<Platform::PixelImage>, 2> menus;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        ASSERT_TRUE(windows[k]->display.Click(layout.playOnline));
        std::this_thread::sleep_for(500ms);
        const auto menu = windows[k]->display.Screen();
        ASSERT_TRUE(menu.has_value());
        menus[k] = menu;
        ASSERT_TRUE(windows[k]->display.Click(layout.findGame));
    }
    for (const auto& window : windows) {
        ASSERT_TRUE(ClientTests::WaitFor([&] { return window->LogHas("scene \"Game\" is active"); }, 20s))
            << window->Log() << server.Log();
    }
    ASSERT_TRUE(ClientTests::WaitFor([&] { return ReadTable(server.DataDir()).has_value(); }, 5s));
    std::this_thread::sleep_for(2500ms);  // the loading screen goes, the cells fall into place

    // The other window lights the opponent's word up letter by letter (a third of a second
    // each), holds it for 1.25 s and then clears the board's colours: a word traced before that
    // loses its marks, so the next move waits for the end.
    std::chrono::milliseconds litUp{0};
    constexpr std::uint32_t moves = 2;
    for (std::uint32_t move = 0; move < moves; ++move) {
        std::optional<TableView> table;
        ASSERT_TRUE(ClientTests::WaitFor(
            [&] { return (table = ReadTable(server.DataDir())).has_value() && table->game.MoveNumber() == move; }, 5s));
        const int mover = table->accounts[static_cast<std::size_t>(table->game.SeatToMove())];
        ASSERT_TRUE(mover == accounts[0] || mover == accounts[1]);
        Window& own = *windows[mover == accounts[0] ? 0 : 1];
        Window& other = *windows[mover == accounts[0] ? 1 : 0];

        Lettrix::field = LettrixServer::ToEngineGrid(table->game.Letters());
        const auto used = table->game.UsedWords();
        Lettrix::lastWord = static_cast<std::int32_t>(used.size()) - 1;
        for (std::size_t w = 0; w < used.size(); ++w) Lettrix::words[w] = used[w];
        Lettrix::difficulty = 2;
        const std::optional<LettrixGame::Turn> turn = Lettrix::GetTurn();
        ASSERT_TRUE(turn.has_value());
        const std::vector<GameTests::Cell> path = GameTests::GameDriver::PathOf(*turn);
        ASSERT_FALSE(path.empty());
        const std::size_t ownLogBefore = own.Log().size(), otherLogBefore = other.Log().size();

        // As a person plays it: the cell, the letter on the keyboard, the word cell by cell, OK.
        ASSERT_TRUE(own.display.Click(layout.cells[turn->i][turn->j]));
        std::this_thread::sleep_for(700ms);  // the keyboard scales up
        ASSERT_TRUE(own.display.Click(layout.keys.at(turn->c)));
        std::this_thread::sleep_for(700ms);  // and down again
        for (const GameTests::Cell& cell : path) {
            ASSERT_TRUE(own.display.Click(layout.cells[cell.x][cell.y]));
            std::this_thread::sleep_for(200ms);
        }
        ASSERT_TRUE(own.display.Click(layout.ok));

        // The server takes the word, and both windows apply its echo: the mover's as its own
        // word, the other's as the opponent's move on that cell.
        const std::string word = LettrixGame::Utf16ToUtf8(turn->wrd);
        ASSERT_TRUE(ClientTests::WaitFor(
            [&] { return (table = ReadTable(server.DataDir())).has_value() && table->game.MoveNumber() == move + 1; },
            10s))
            << word << "\n"
            << server.Log();
        EXPECT_EQ(table->game.Turns().back(), turn->wrd);
        EXPECT_TRUE(ClientTests::WaitFor([&] { return own.LogHas("Accept" + word, ownLogBefore); }, 10s)) << own.Log();
        EXPECT_TRUE(ClientTests::WaitFor(
            [&] {
                return other.LogHas("debug: " + std::to_string(turn->i) + " " + std::to_string(turn->j) + "\n",
                                    otherLogBefore);
            },
            10s))
            << other.Log();
        litUp = std::chrono::milliseconds(330 * (turn->wrd.size() - 1) + 400);
        if (move + 1 < moves) std::this_thread::sleep_for(litUp + 1250ms + 1000ms);
    }
    std::this_thread::sleep_for(litUp);  // the pictures show the last word lit up on the other window

    for (std::size_t k = 0; k < windows.size(); ++k) {
        const auto screen = windows[k]->display.Screen();
        ASSERT_TRUE(screen.has_value());
        // The game screen, not the menu: its bottom row as the headless harness draws it.
        EXPECT_LT(MeanDifference(*screen, layout.gameScreen, layout.bottomRow), 4.0) << "window " << k + 1;
        EXPECT_GT(MeanDifference(*menus[k], layout.gameScreen, layout.bottomRow), 4.0) << "window " << k + 1;
        const std::string name = "online-window-" + std::to_string(k + 1) + ".png";
        ASSERT_TRUE(Platform::SavePng(*screen, dir.Path() / name));
        // Beside the other tests' pictures in the build folder, for a look.
        std::filesystem::copy_file(dir.Path() / name, name, std::filesystem::copy_options::overwrite_existing);
    }
    for (const auto& window : windows) {
        window->program.Stop();
        window->display.Stop();
    }
}

}  // namespace
}  // namespace OnlineTests
