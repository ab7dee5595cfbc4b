// The Back key (Escape) closes the topmost window first, on the menu and on the board: the rules,
// the word list, the keyboard, the settings, the menu panels and every window of the controller.
// Only with nothing left to close does it ask before quitting or open the in-game menu.
#include "tests/client/AppHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace ClientTests {
namespace {

struct Case {
    const char* what;
    bool isOnBoard;  // a game on one device, else the menu
    std::function<void(AppHarness&)> open;
    std::vector<const char*> closed;  // hidden by the first press
    std::vector<const char*> kept;    // still showing after it
    int pressesToDefault;             // presses until the exit question or the in-game menu
};

void ShowFail(AppHarness& harness) {
    harness.Client()->failWindow.SetActive(true);
    harness.Client()->blockRect.SetActive(true);
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"settings panel",
         false,
         [](AppHarness& h) { ASSERT_TRUE(h.App().Tap("Settings")); },
         {"SettingsPanel"},
         {},
         2},
        {"account panel",
         false,
         [](AppHarness& h) {
             h.Client()->mainMenu.SetActive(false);
             h.Client()->logMenu.SetActive(true);
         },
         {"LogMenu"},
         {"MainMenu"},
         2},
        {"notice", false, ShowFail, {"FailWindow", "BlockRect"}, {}, 2},
        {"notice over the settings panel",
         false,
         [](AppHarness& h) {
             ASSERT_TRUE(h.App().Tap("Settings"));
             ShowFail(h);
         },
         {"FailWindow", "BlockRect"},
         {"SettingsPanel"},
         3},
        {"exit question",
         false,
         [](AppHarness& h) { h.App().PressKey(Platform::Key::Back); },
         {"Exit", "BlockRect"},
         {},
         2},
        {"rules", true, [](AppHarness& h) { ASSERT_TRUE(h.App().Tap("HelpButton")); }, {"Help"}, {}, 2},
        {"rules from the in-game menu",
         true,
         [](AppHarness& h) {
             h.App().PressKey(Platform::Key::Back);
             ASSERT_TRUE(h.App().Tap("Rules"));
         },
         {"Help"},
         {},
         2},
        {"in-game menu",
         true,
         [](AppHarness& h) { h.App().PressKey(Platform::Key::Back); },
         {"InGameMenu", "BlockRect"},
         {},
         2},
        {"refused word over the rules",
         true,
         [](AppHarness& h) {
             ASSERT_TRUE(h.App().Tap("HelpButton"));
             h.Client()->ShowNoWord(u"");
         },
         {"NoWordWindow", "BlockRect"},
         {"Help"},
         3},
        {"word list",
         true,
         [](AppHarness& h) {
             ASSERT_TRUE(h.App().Tap("OpenWordsList"));
             h.App().RunFor(0.5s);
         },
         {"WordsList/Body"},
         {},
         2},
        {"keyboard",
         true,
         [](AppHarness& h) {
             // The cell above the start word's first letter is free and next to a letter.
             ASSERT_TRUE(GameTests::GameDriver(h.App()).ClickCell({0, 3}));
             h.App().RunFrames(8);
         },
         {"LetterBoard"},
         {},
         2},
    };
    return cases;
}

bool IsDefaultShowing(AppHarness& harness, bool isOnBoard) {
    return harness.IsShowing(isOnBoard ? "InGameMenu" : "Exit");
}

TEST(BackKey, ClosesOnlyTheTopmostWindowAndOpensNothingOverIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        AppHarness harness;
        harness.StartFromSplash();
        if (c.isOnBoard) {
            ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
        }
        c.open(harness);
        harness.App().RunFrames(2);
        for (const char* name : c.closed) {
            ASSERT_TRUE(harness.IsShowing(name)) << name << " is not open";
        }

        harness.App().PressKey(Platform::Key::Back);
        harness.App().RunFor(0.5s);  // a list slides back, a keyboard scales down
        for (const char* name : c.closed) {
            EXPECT_FALSE(harness.IsShowing(name)) << name;
        }
        for (const char* name : c.kept) {
            EXPECT_TRUE(harness.IsShowing(name)) << name;
        }
        EXPECT_FALSE(IsDefaultShowing(harness, c.isOnBoard) && c.pressesToDefault > 1);
        EXPECT_EQ(harness.App().ActiveScene(), c.isOnBoard ? "Game" : "NewMenu");

        // Further presses close what lies below, then the key asks (menu) or offers the menu (board).
        int presses = 1;
        while (!IsDefaultShowing(harness, c.isOnBoard) && presses < 6) {
            harness.App().PressKey(Platform::Key::Back);
            harness.App().RunFor(0.5s);
            ++presses;
        }
        EXPECT_EQ(presses, c.pressesToDefault);
        EXPECT_TRUE(harness.IsShowing("BlockRect"));
    }
}

}  // namespace
}  // namespace ClientTests
