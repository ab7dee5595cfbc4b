// The frame loop at rest: a frame that would look exactly as the last one drawn is left out,
// and the world tells how long the loop may sleep until something is due.
#include "PlatformTestApp.h"
#include "SteppedWorld.h"

#include "platform/Animation.h"
#include "platform/Image.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Opaque pictures and text only: their pixels do not depend on how often they were drawn.
struct UnchangedFrames : ::testing::Test {
    void SetUp() override {
        options_.skipsUnchangedFrames = true;
        app_.emplace(FakeClock{}, 3, options_);
        LoadTestScene(*app_, [this](World& world, GameObject& canvas) {
            GameObject& box = canvas.CreateChild("Box");
            UiRect::Anchored(box.AddComponent<UiRect>(), {0.5f, 0.7f}, {200, 100}, {0.5f, 0.5f});
            box.AddComponent<Image>(Color{42, 157, 143, 255});
            label_ = &canvas.CreateChild("Label").AddComponent<TextLabel>(u"Ход", 40);
            GameObject& tile = world.CreateObject("Tile");
            picture_ = std::make_shared<Texture>(PixelImage(4, 4, Color{200, 60, 60, 255}));
            tile.AddComponent<SpriteRenderer>(Sprite::Whole(picture_, 4));
        });
    }
    std::uint64_t Drawn() { return app_->App().GetRenderer().DrawnFrames(); }
    // Frames drawn while running `frames` more.
    std::uint64_t DrawnIn(int frames) {
        const std::uint64_t before = Drawn();
        app_->RunFrames(frames);
        return Drawn() - before;
    }

    AppOptions options_ = WithShippedFonts();
    std::optional<HeadlessApp> app_;
    TextLabel* label_ = nullptr;
    std::shared_ptr<Texture> picture_;
};

TEST_F(UnchangedFrames, AreLeftOutUntilSomethingDrawnChanges) {
    app_->RunFrames(2);
    const PixelImage still = app_->Screenshot();
    EXPECT_EQ(DrawnIn(10), 0u);
    EXPECT_EQ(app_->Screenshot(), still);  // the output holds the last frame

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a label's text", [&] { label_->text = u"Ваш ход"; }},
        {"a label's colour",
         [&] {
             label_->color = Color{0, 0, 0, 255};
         }},
        {"a picture's pixels",
         [&] {
             picture_->SetPixels(PixelImage(4, 4, Color{60, 60, 200, 255}));
         }},
        {"an object moved", [&] { app_->Find("Tile")->transform.localPosition.x += 0.5f; }},
        {"an object hidden", [&] { app_->Find("Box")->SetActive(false); }},
        {"the camera's background", [&] { app_->Find("Main Camera")->GetComponent<Camera>()->backgroundColor = {}; }},
        {"the output lost", [&] { app_->App().GetRenderer().ForgetLastFrame(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(DrawnIn(1), 1u);
        EXPECT_EQ(DrawnIn(5), 0u);
    }
    // What a left-out frame shows is what drawing it would have shown.
    const PixelImage kept = app_->Screenshot();
    app_->App().GetRenderer().ForgetLastFrame();
    app_->RunFrames(1);
    EXPECT_EQ(app_->Screenshot(), kept);
}

TEST(UnchangedFramesHeadless, AreDrawnByDefaultSoThatARunDrawsAsItAlwaysHas) {
    HeadlessApp app(FakeClock{}, 3, WithShippedFonts());
    LoadTestScene(app, [](World&, GameObject& canvas) { canvas.CreateChild("Label").AddComponent<TextLabel>(u"а"); });
    const std::uint64_t before = app.App().GetRenderer().DrawnFrames();
    app.RunFrames(4);
    EXPECT_EQ(app.App().GetRenderer().DrawnFrames() - before, 4u);
}

struct Resting : ::testing::Test, SteppedWorld {
    Component* host = nullptr;
    void SetUp() override { host = &world.CreateObject("Host").AddComponent<Component>(); }
    void Run(int count = 1) { SteppedWorld::Run(count); }  // not testing::Test's
};

Task WaitThen(double seconds, bool isRealTime) {
    if (isRealTime) co_await WaitForSecondsRealtime{seconds};
    else co_await WaitForSeconds{seconds};
}
Task WaitOnFrames() {
    for (;;) co_await NextFrame{};
}
Task WaitOnCondition() {
    co_await WaitUntil{[] { return false; }};
}

TEST_F(Resting, TheWorldTellsHowLongTheLoopMayRest) {
    Run(2);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);  // nothing waits

    host->StartTask(WaitOnCondition());
    Run(1);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);  // looked at in every frame that runs

    host->StartTask(WaitThen(0.05, false));
    Run(1);
    EXPECT_NEAR(world.RestSeconds(0.1), 0.05 - 1.0 / 30, 1e-9);  // a game-time wait ends sooner
    world.SetTimeScale(0.5);
    EXPECT_NEAR(world.RestSeconds(0.1), 2 * (0.05 - 1.0 / 30), 1e-9);  // the game clock runs at half speed
    world.SetPaused(true);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);  // a paused game clock ends no wait
    world.SetPaused(false);
    world.SetTimeScale(1);
    Run(2);

    host->StartTask(WaitThen(0.07, true));
    Run(1);
    EXPECT_NEAR(world.RestSeconds(0.1), 0.07 - 1.0 / 30, 1e-9);  // a real-time wait too
    Run(3);

    world.AskForNextFrame();
    EXPECT_EQ(world.RestSeconds(0.1), 0);
    Run(1);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);  // asked for one frame only

    host->StartTask(WaitOnFrames());
    EXPECT_EQ(world.RestSeconds(0.1), 0);
    host->StopAllTasks();
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);
}

TEST_F(Resting, APlayingAnimationOrANewComponentKeepsTheLoopRunning) {
    GameObject& object = world.CreateObject("Mover");
    Animator& animator = object.AddComponent<Animator>();
    AnimationClip slide;
    slide.name = "Slide";
    slide.lengthSeconds = 0.2f;
    slide.tracks.push_back({"", AnimatedProperty::PositionX, {{0, 0}, {0.2f, 1}}});
    animator.AddClip(std::move(slide));
    EXPECT_EQ(world.RestSeconds(0.1), 0);  // not started yet
    Run(1);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);
    animator.Play("Slide");
    EXPECT_EQ(world.RestSeconds(0.1), 0);
    Run(10);
    EXPECT_DOUBLE_EQ(world.RestSeconds(0.1), 0.1);  // the clip is over
}

}  // namespace
