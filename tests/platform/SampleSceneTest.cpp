// The sample scenes run headless on the fake clock and are driven like a player.
#include "SampleScene.h"

#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/HeadlessApp.h"
#include "platform/ImageCodecs.h"
#include "platform/Script.h"
#include "platform/TextLabel.h"

#include "engine/ContentFiles.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Plays the sample scenes through a HeadlessApp: a test presses, releases or taps, lets fake time
// pass, then reads pixels, the active scene or component state. The fixture registers the scenes
// and opens the menu before each test, so tests share no state. Input and state changes need a
// frame to show on screen, which is why frames are run between an action and a look at its pixels.
// Objects are looked up again after a scene change, except the Keeper, whose pointer stays good.
AppOptions WithFonts() {
    AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    return options;
}

// The 0.6 s outlast the title's 0.5 s clip, but they also use up 0.6 s of the Keeper's first wait
// of 1.0 s, which matters to tests that time it.
struct SampleSceneTest : ::testing::Test {
    void SetUp() override {
        SampleScene::Register(app_.GetWorld());
        app_.LoadScene("SampleMenu");
        app_.RunFor(0.6s);  // the title's drop has ended
    }
    HeadlessApp app_{FakeClock{}, /*seed=*/7, WithFonts()};
};

TEST_F(SampleSceneTest, ButtonLooksPressedWhileHeldAndLoadsTheBoardOnRelease) {
    const Vector2 centre = *app_.ScreenCentreOf("PlayButton");
    // The button is 300 wide, so 120 left of its centre is 30 pixels in from the left edge, past
    // the 24-pixel corner as well.
    const int x = static_cast<int>(centre.x) - 120, y = static_cast<int>(centre.y);  // inside, clear of the caption
    EXPECT_EQ(app_.PixelAt(x, y), buttonColor);

    app_.PointerDown(centre);
    app_.RunFrames(1);
    EXPECT_EQ(app_.PixelAt(x, y), buttonPressedColor);
    // Holding the button must not click it; the scene changes only after the release below.
    EXPECT_EQ(app_.ActiveScene(), "SampleMenu");

    app_.PointerUp(centre);
    app_.RunFrames(1);
    EXPECT_EQ(app_.ActiveScene(), "SampleBoard");
    EXPECT_NE(app_.Find("Greeting"), nullptr);
    EXPECT_EQ(app_.Find("PlayButton"), nullptr);
}

TEST_F(SampleSceneTest, KeptObjectSurvivesTheSceneChangeAndGetsTheMessage) {
    ASSERT_TRUE(app_.Tap("PlayButton"));
    ASSERT_EQ(app_.ActiveScene(), "SampleBoard");
    const auto* keeper = app_.Find("Keeper")->GetComponent<SampleScene::Keeper>();
    ASSERT_NE(keeper, nullptr);
    // The click handler sends the ping before it loads the board, and the count is read after the
    // load, so the same Keeper came through with its state.
    EXPECT_EQ(keeper->pings, 1);
    ASSERT_TRUE(app_.Tap("BackButton"));
    EXPECT_EQ(app_.ActiveScene(), "SampleMenu");
    // Comparing addresses proves it is the same component; a rebuilt Keeper with equal fields
    // would not do.
    EXPECT_EQ(app_.Find("Keeper")->GetComponent<SampleScene::Keeper>(), keeper);  // not built a second time
}

TEST_F(SampleSceneTest, TaskWaitsGameTimeThenRealTime) {
    auto* keeper = app_.Find("Keeper")->GetComponent<SampleScene::Keeper>();
    app_.GetWorld().SetPaused(true);
    // Only 0.4 s of the first wait are left after SetUp, so these 2 s would end it if the game
    // clock ran.
    app_.RunFor(2s);
    EXPECT_FALSE(keeper->hasWaitedGameTime);  // the game clock stood still
    app_.GetWorld().SetPaused(false);
    app_.RunFor(1.1s);
    EXPECT_TRUE(keeper->hasWaitedGameTime);
    app_.GetWorld().SetPaused(true);
    app_.RunFor(0.6s);
    EXPECT_TRUE(keeper->hasWaitedRealTime);  // real time runs on while paused
}

TEST_F(SampleSceneTest, ScriptedPlayerPressesTheButton) {
    const ParsedScript script = ParseScript(
        "# the player taps Play, waits, and goes back with Escape\n"
        "click 270 720\nwait 0.5\n");
    ASSERT_EQ(script.error, "");
    ASSERT_TRUE(RunScript(app_, script.actions));
    EXPECT_EQ(app_.ActiveScene(), "SampleBoard");
    EXPECT_EQ(app_.Find("Greeting")->GetComponent<TextLabel>()->text, u"Привет, игрок! Ёжик съел щи.");
}

TEST_F(SampleSceneTest, TitleDropsInWithItsDefaultClip) {
    // SetUp has already run past the drop, so the menu is loaded afresh and no frame is run before
    // the first keys are checked: 200 up and fully transparent.
    app_.LoadScene("SampleMenu");
    GameObject& title = *app_.Find("Title");
    EXPECT_FLOAT_EQ(title.transform.localPosition.y, 200);
    EXPECT_EQ(title.GetComponent<TextLabel>()->color.a, 0);
    app_.RunFor(0.25s);
    EXPECT_GT(title.transform.localPosition.y, 0);
    // A linear drop would stand at 100 after 0.25 s of 0.5 s, so a value under 50 shows that the
    // easing is applied.
    EXPECT_LT(title.transform.localPosition.y, 50);  // ease-out: most of the way at half time
    app_.RunFor(0.3s);
    EXPECT_FLOAT_EQ(title.transform.localPosition.y, 0);
    EXPECT_EQ(title.GetComponent<TextLabel>()->color.a, 255);
}

TEST_F(SampleSceneTest, SlicedButtonKeepsItsCornersRoundAtAnySize) {
    const Rect rect = ScreenRectOf(app_.GetWorld(), *app_.Find("PlayButton"), {540, 960});  // 300 x 90
    const int left = static_cast<int>(rect.x), top = static_cast<int>(rect.y);
    const int middleY = static_cast<int>(rect.y + rect.height / 2);
    EXPECT_EQ(app_.PixelAt(left + 2, top + 2), paperColor);    // cut away by the corner
    EXPECT_EQ(app_.PixelAt(left + 2, middleY), buttonColor);   // the straight left edge
    EXPECT_EQ(app_.PixelAt(left + 24, top + 1), buttonColor);  // past the corner's 24-pixel radius
    // Measured at pixel centres, (7.5, 7.5) is 23.3 from the arc's centre at (24, 24), just inside
    // the radius, while (2.5, 2.5) above is 30.4 away. Stretching the 64-pixel picture to 300 x 90
    // would have cut this pixel off.
    EXPECT_EQ(app_.PixelAt(left + 7, top + 7), buttonColor);   // inside the round: radius kept, not stretched
}

TEST_F(SampleSceneTest, DisabledButtonLooksGreyAndDoesNotClick) {
    app_.Find("PlayButton")->GetComponent<Button>()->SetInteractable(false);
    const Vector2 centre = *app_.ScreenCentreOf("PlayButton");
    // The new state reaches the picture only when a frame is drawn, so one is run before the pixel
    // is read.
    app_.RunFrames(1);
    EXPECT_EQ(app_.PixelAt(static_cast<int>(centre.x) - 120, static_cast<int>(centre.y)), buttonDisabledColor);
    app_.Click(centre);
    app_.RunFrames(1);
    EXPECT_EQ(app_.ActiveScene(), "SampleMenu");
}

TEST_F(SampleSceneTest, ClickOutsideTheButtonDoesNothing) {
    app_.Click({10, 10});
    EXPECT_EQ(app_.ActiveScene(), "SampleMenu");
}

}  // namespace

namespace {

TEST_F(SampleSceneTest, ScreenshotIsAPngOfTheWholeScreen) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "sample-menu.png";
    ASSERT_TRUE(app_.SaveScreenshot(path));
    const auto image = LoadImageFile(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    EXPECT_EQ(image->At(5, 5), paperColor);
    // PNG is lossless, so the decoded file must equal the frame in memory pixel for pixel.
    EXPECT_EQ(*image, app_.Screenshot());
    app_.Tap("PlayButton");
    app_.RunFrames(1);  // the scene changed after the release frame was drawn
    app_.SaveScreenshot(std::filesystem::path(::testing::TempDir()) / "sample-board.png");
}

}  // namespace
