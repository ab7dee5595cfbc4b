// Clips sampled on the fake clock: keyframes, easing, triggers, events, the active flag and fades.
#include "PlatformTestApp.h"

#include "platform/Animation.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// The track with the empty name moves the animator's own object and the "Badge" track moves its
// child. The alpha reaches 1 at 0.1 s, halfway through the scale, so one look at 0.1 s can tell
// the two tracks apart. The event sits exactly on the clip's length, so it fires only if the last
// step still counts its end time.
AnimationClip PopIn() {
    AnimationClip clip;
    clip.name = "PopIn";
    clip.lengthSeconds = 0.2f;
    clip.tracks.push_back({"", AnimatedProperty::Scale, {{0, 0}, {0.2f, 1}}});
    clip.tracks.push_back({"Badge", AnimatedProperty::Alpha, {{0, 0}, {0.1f, 1}}});
    clip.events.push_back({0.2f, "Popped", {}});
    return clip;
}

// Ease::Step holds the first key's 1 until the next key, so the badge stays active for the whole
// 0.1 s and goes off in one jump, with no values in between.
AnimationClip Hide() {
    AnimationClip clip;
    clip.name = "Hide";
    clip.lengthSeconds = 0.1f;
    clip.tracks.push_back({"Badge", AnimatedProperty::Active, {{0, 1, Ease::Step}, {0.1f, 0}}});
    return clip;
}

class PopCounter : public Component {
public:
    int pops = 0;
    void Awake() override {
        // The operation's name has to match the clip event's name, as that is the only link
        // between the two.
        RegisterOperation("Popped", [this](const std::any&) { ++pops; });
    }
};

struct AnimationTest : ::testing::Test {
    void SetUp() override {
        LoadTestScene(app_, [this](World&, GameObject& canvas) {
            GameObject& bonus = canvas.CreateChild("Bonus");
            UiRect::Anchored(bonus.AddComponent<UiRect>(), {0.5f, 0.5f}, {100, 100}, {0.5f, 0.5f});
            GameObject& badge = bonus.CreateChild("Badge");
            badge.AddComponent<Image>(Color::Hex(0xE76F51));
            counter_ = &bonus.AddComponent<PopCounter>();
            animator_ = &bonus.AddComponent<Animator>();
            animator_->AddClip(PopIn());
            animator_->AddClip(Hide());
            // The trigger and its clip have different names, so a trigger that looked up a clip by
            // its own name would fail the test.
            animator_->MapTrigger("Use", "Hide");
        });
    }
    GameObject& Bonus() { return *app_.Find("Bonus"); }
    HeadlessApp app_{FakeClock{}, 3, WithShippedFonts()};
    Animator* animator_ = nullptr;
    PopCounter* counter_ = nullptr;
};

TEST_F(AnimationTest, PlaysAClipByNameAlongItsKeysAndStopsAtTheEnd) {
    // Play applies the keys at time 0 at once: the scale is already 0 before a frame has run.
    ASSERT_TRUE(animator_->Play("PopIn"));
    EXPECT_TRUE(animator_->IsPlaying("PopIn"));
    EXPECT_FLOAT_EQ(Bonus().transform.localScale.x, 0);
    app_.RunFrames(4);  // 3 steps of 1/30 s: 0.1 s into the clip
    EXPECT_NEAR(Bonus().transform.localScale.x, 0.5, 1e-4);
    EXPECT_EQ(app_.Find("Badge")->GetComponent<Image>()->color.a, 255);
    EXPECT_EQ(counter_->pops, 0);
    // Three more steps bring the clip from 0.1 s to its end at 0.2 s, where the event fires once
    // and the scale stays at its last key.
    app_.RunFrames(3);
    EXPECT_FLOAT_EQ(Bonus().transform.localScale.x, 1);
    EXPECT_FALSE(animator_->IsPlaying());
    EXPECT_EQ(counter_->pops, 1);
    app_.RunFrames(3);
    EXPECT_EQ(counter_->pops, 1);
}

TEST_F(AnimationTest, TriggerPlaysItsClipAndAnActiveTrackHidesTheChild) {
    animator_->SetTrigger("Use");
    EXPECT_TRUE(animator_->IsPlaying("Hide"));
    EXPECT_TRUE(app_.Find("Badge")->ActiveSelf());
    // Even if one of the five frames adds no time, four steps of 1/30 s make 0.133 s, past the key
    // at 0.1 s.
    app_.RunFrames(5);
    EXPECT_FALSE(app_.Find("Badge")->ActiveSelf());
    animator_->SetTrigger("Unknown");  // nothing happens
    EXPECT_FALSE(animator_->IsPlaying());
    EXPECT_FALSE(animator_->Play("Missing"));
}

TEST_F(AnimationTest, DefaultClipStartsWhenTheObjectIsShown) {
    animator_->defaultClip = "PopIn";
    // The default clip is set after the scene has loaded, so the object has to be hidden and shown
    // again to start it.
    Bonus().SetActive(false);
    Bonus().SetActive(true);
    EXPECT_TRUE(animator_->IsPlaying("PopIn"));
}

TEST_F(AnimationTest, FadeMultipliesTheAlphaOfTheWholeSubtree) {
    // The fade is put on the parent while the image belongs to its child, so the pixel at the
    // canvas centre changes only if the alpha is passed down.
    Bonus().AddComponent<Fade>().alpha = 0;
    app_.RunFrames(1);
    EXPECT_EQ(app_.PixelAt(270, 480), paperColor);
    Bonus().GetComponent<Fade>()->alpha = 1;
    app_.RunFrames(1);
    EXPECT_EQ(app_.PixelAt(270, 480), Color::Hex(0xE76F51));
}

TEST(AnimationTrack, SamplesHeldEndsAndEasedSpans) {
    // The keys start at 1 s, so time 0 lies before the first one and 3 after the last. The easing
    // of a key shapes the span that follows it: a linear span would give exactly 15 at 1.5 s.
    const AnimationTrack track{"", AnimatedProperty::PositionY, {{1, 10, Ease::EaseOut}, {2, 20}}};
    EXPECT_FLOAT_EQ(track.Sample(0), 10);
    EXPECT_FLOAT_EQ(track.Sample(3), 20);
    EXPECT_GT(track.Sample(1.5f), 15);  // ease-out is past half way at half time
    EXPECT_FLOAT_EQ(track.Sample(2), 20);
    EXPECT_FLOAT_EQ(AnimationTrack{}.Sample(1), 0);
}

}  // namespace
