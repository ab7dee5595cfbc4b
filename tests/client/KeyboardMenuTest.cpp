// The menus and windows played from the keyboard: Tab reaches their buttons (and only the top
// window's), Enter presses the focused one, Escape still closes the window.
#include "tests/client/AppHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace ClientTests {
namespace {

// Gives an empty string when nothing has the focus, which lets a test check for "no focus" with a
// plain comparison.
std::string FocusedName(AppHarness& harness) {
    const Platform::GameObject* focused = harness.World().Focus().Focused();
    return focused != nullptr ? focused->name : "";
}

// Presses Tab until `target` has the focus, each focus on the way inside `window` (when one is
// named); false when a whole round passes without it.
bool TabTo(AppHarness& harness, std::string_view target, std::string_view window = {}) {
    const Platform::GameObject* scope = window.empty() ? nullptr : harness.App().Find(window);
    // The limit of 30 presses ends the search when the target can't be reached, since Tab may go
    // round the same buttons for ever.
    for (int press = 0; press < 30; ++press) {
        harness.App().PressKey(Platform::Key::Tab);
        harness.App().RunFrames(1);
        const Platform::GameObject* focused = harness.World().Focus().Focused();
        if (focused == nullptr) return false;
        // This check comes before the name is compared, so a button of the same name outside the
        // window is not accepted. Names such as "Close" occur in more than one window.
        if (scope != nullptr && !scope->IsAncestorOf(*focused)) {
            ADD_FAILURE() << focused->name << " has the focus outside " << window;
            // `ADD_FAILURE` records the failure but does not leave the function, so the return is
            // needed to stop the search.
            return false;
        }
        if (focused->name == target) return true;
    }
    return false;
}

void PressEnter(AppHarness& harness) {
    harness.App().PressKey(Platform::Key::Enter);
    harness.App().RunFor(std::chrono::milliseconds(600));  // panels slide, windows fade
}

TEST(KeyboardMenus, TheMainMenuOpensTheSettingsPanelAndTabStaysInIt) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(TabTo(harness, "Settings")) << "the menu's Settings button is reached by Tab";
    PressEnter(harness);
    ASSERT_TRUE(harness.IsShowing("SettingsPanel"));
    // Opening the panel must drop the old focus. If the Settings button kept it, Enter would go on
    // pressing a button hidden under the panel.
    EXPECT_EQ(FocusedName(harness), "") << "the menu's focus does not go on under the panel";
    int inPanel = 0;
    // The focus is checked after each of the twelve presses, so a single step out to the menu
    // behind the panel fails the test, even if the next press would come back.
    for (; inPanel < 12; ++inPanel) {
        harness.App().PressKey(Platform::Key::Tab);
        harness.App().RunFrames(1);
        const Platform::GameObject* focused = harness.World().Focus().Focused();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(harness.App().Find("SettingsPanel")->IsAncestorOf(*focused)) << focused->name;
    }
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(harness.IsShowing("SettingsPanel")) << "Escape still closes the panel";
    EXPECT_TRUE(TabTo(harness, "Settings")) << "and Tab goes on over the menu";
}

// The question is asked twice and answered once each way. The quit count is still 0 after "Close",
// so the 1 at the end can only come from "Yes".
TEST(KeyboardMenus, TheExitQuestionIsAnsweredFromTheKeyboard) {
    AppHarness harness;
    harness.StartFromSplash();
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(harness.IsShowing("Exit"));
    ASSERT_TRUE(TabTo(harness, "Close", "Exit")) << "the window's stay button";
    PressEnter(harness);
    EXPECT_FALSE(harness.IsShowing("Exit"));
    EXPECT_EQ(harness.quitCount, 0);

    // The question has to open a second time, which also shows that closing it from the keyboard
    // left the Back key working.
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(harness.IsShowing("Exit"));
    ASSERT_TRUE(TabTo(harness, "Yes", "Exit"));
    PressEnter(harness);
    EXPECT_EQ(harness.quitCount, 1);
}

TEST(KeyboardMenus, TheInGameMenuOpensTheRulesFromTheKeyboard) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
    // On the board with nothing open, this key brings up the in-game menu, and the search below is
    // then held to that menu's own buttons.
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(harness.IsShowing("InGameMenu"));
    ASSERT_TRUE(TabTo(harness, "Rules", "InGameMenu"));
    PressEnter(harness);
    EXPECT_TRUE(harness.IsShowing("Help"));
}

}  // namespace
}  // namespace ClientTests
