// The user-level check: the real `lettrix` program in a window on a virtual X display
// (WindowHarness.h), clicked through with xdotool from the splash over the menu to the first
// move (a pass, which the computer answers with its word). Where to click is measured on the
// same screens in the headless harness, so a change of layout does not break the check.
#include "tests/client/AppHarness.h"
#include "tests/client/ClickPoints.h"
#include "tests/client/WindowHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ClientTests {
namespace {

// A log line that names a board cell, "debug: I J", as the computer's move writes it.
bool HasCellLine(const std::string& text) {
    for (std::size_t at = text.find("debug: "); at != std::string::npos; at = text.find("debug: ", at + 1)) {
        const std::string_view rest = std::string_view(text).substr(at + 7);
        if (rest.size() >= 4 && rest[0] >= '0' && rest[0] <= '4' && rest[1] == ' ' && rest[2] >= '0' &&
            rest[2] <= '4' && rest[3] == '\n')
            return true;
    }
    return false;
}

bool IsTeal(Platform::Color c) {
    return std::abs(c.r - 0x2A) < 24 && std::abs(c.g - 0x9D) < 24 && std::abs(c.b - 0x8F) < 24;
}

TEST(WindowRun, ClicksFromTheSplashOverTheMenuToTheFirstMove) {
    if (!IsOnPath("Xvfb") || !IsOnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/debian-packages.txt)";
    const ClickPoints points = MeasureClickPoints();
    ASSERT_GT(points.playComputer.x, 0);
    ASSERT_GT(points.skipTurn.x, 0);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lettrix-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);

    AppWindow window(dir, windowWidth, windowHeight);
    VirtualDisplay& display = window.display;
    Child& game = window.program;
    ASSERT_TRUE(display.IsReady()) << "Xvfb did not report its display";
    ASSERT_TRUE(game.IsStarted());
    ASSERT_TRUE(WaitFor([&] { return window.LogHas("scene \"Splash\" is active"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitFor([&] { return window.LogHas("scene \"NewMenu\" is active"); }, std::chrono::seconds(15)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const std::optional<Platform::PixelImage> menu = display.Screen();
    ASSERT_TRUE(menu.has_value());
    // The button's teal beside its caption.
    EXPECT_TRUE(
        IsTeal(menu->At(static_cast<int>(points.playComputer.x) - 195, static_cast<int>(points.playComputer.y))));
    Platform::SavePng(*menu, "window-menu.png");

    ASSERT_TRUE(display.Click(points.playComputer));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(display.Click(points.newGame));
    ASSERT_TRUE(WaitFor([&] { return window.LogHas("scene \"Game\" is active"); }, std::chrono::seconds(15)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the loading screen goes, the cells fall into place
    const std::size_t logBeforeMove = window.Log().size();
    ASSERT_TRUE(display.Click(points.skipTurn));
    // The computer answers: its move's cell is logged, and its word lights up on the board.
    EXPECT_TRUE(WaitFor([&] { return HasCellLine(window.Log().substr(logBeforeMove)); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::optional<Platform::PixelImage> board = display.Screen();
    ASSERT_TRUE(board.has_value());
    EXPECT_NE(*board, *menu);
    ASSERT_TRUE(Platform::SavePng(*board, "window-run.png"));

    game.Stop();
    display.Stop();
    std::filesystem::remove_all(dir);
}

// The keyboard in a real window: Escape asks before quitting, Shift+Tab twice goes back over
// "Остаться" to "Выйти" (a plain Tab twice would end on "Остаться"), Return presses it.
TEST(WindowRun, AnswersTheExitQuestionWithShiftTabAndReturn) {
    if (!IsOnPath("Xvfb") || !IsOnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/debian-packages.txt)";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lettrix-window-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);

    AppWindow window(dir, windowWidth, windowHeight);
    VirtualDisplay& display = window.display;
    Child& game = window.program;
    ASSERT_TRUE(display.IsReady()) << "Xvfb did not report its display";
    ASSERT_TRUE(game.IsStarted());
    ASSERT_TRUE(WaitFor([&] { return window.LogHas("scene \"NewMenu\" is active"); }, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_TRUE(display.PressKeys({"Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the question fades in
    ASSERT_TRUE(display.PressKeys({"shift+Tab", "shift+Tab", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return window.LogHas("quit requested"); }, std::chrono::seconds(10)));
    EXPECT_EQ(game.Wait(std::chrono::seconds(10)), 0) << "the game ends itself";

    game.Stop();
    display.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ClientTests
