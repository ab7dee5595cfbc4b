// Interface controls driven by the scripted pointer and keyboard: text field, scroll view,
// vertical layout and the hit test's notion of "top".
#include "PlatformTestApp.h"

#include "platform/Button.h"
#include "platform/HitBox.h"
#include "platform/Image.h"
#include "platform/ScrollView.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextField.h"
#include "platform/TextLabel.h"
#include "platform/VerticalLayout.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Adds a coloured box whose centre lies at the anchor, given as a fraction of the parent with y
// going up: {0.5, 0.2} on the 540 x 960 canvas puts the centre at pixel (270, 768).
GameObject& AddBox(GameObject& parent, std::string name, Vector2 anchor, Vector2 size, Color color) {
    GameObject& box = parent.CreateChild(std::move(name));
    UiRect::Anchored(box.AddComponent<UiRect>(), anchor, size, {0.5f, 0.5f});
    box.AddComponent<Image>(color);
    return box;
}

// Two text fields and a plain box that takes no focus, for tapping outside both. NameField is
// created before MailField, and the focus test relies on that order. Only NameField gets a
// placeholder, a limit and a submit handler.
struct TextFieldTest : ::testing::Test {
    void SetUp() override {
        LoadTestScene(app_, [this](World&, GameObject& canvas) {
            GameObject& field = AddBox(canvas, "NameField", {0.5f, 0.7f}, {400, 70}, Color{255, 255, 255, 255});
            field.CreateChild("Text").AddComponent<TextLabel>(u"", 32).horizontalAlign = HorizontalAlign::Left;
            field_ = &field.AddComponent<TextField>();
            field_->placeholder = u"Имя";
            field_->characterLimit = 6;
            field_->OnSubmit([this](const std::u16string& text) { submitted_ = text; });
            AddBox(canvas, "Elsewhere", {0.5f, 0.2f}, {200, 70}, Color{0, 0, 0, 255});
            GameObject& mail = AddBox(canvas, "MailField", {0.5f, 0.5f}, {400, 70}, Color{255, 255, 255, 255});
            mail.CreateChild("Text").AddComponent<TextLabel>(u"", 32);
            mail_ = &mail.AddComponent<TextField>();
        });
    }
    // What the label draws, which is the placeholder while the field's own Text() is empty.
    const std::u16string& Shown() { return app_.Find("NameField/Text")->GetComponent<TextLabel>()->text; }
    HeadlessApp app_{FakeClock{}, 3, WithShippedFonts()};
    TextField* field_ = nullptr;
    TextField* mail_ = nullptr;
    // Empty until the submit handler runs, which keeps "not submitted" apart from "submitted an
    // empty text".
    std::optional<std::u16string> submitted_;
};

TEST_F(TextFieldTest, TakesTypedCyrillicOnlyWhileFocused) {
    EXPECT_EQ(Shown(), u"Имя");
    // Typed before the field has the focus, this must be dropped and not kept for later: after the
    // tap the text is "Ёжик" alone.
    app_.Type(u"нет");
    EXPECT_EQ(field_->Text(), u"");
    ASSERT_TRUE(app_.Tap("NameField"));
    EXPECT_TRUE(field_->IsFocused());
    EXPECT_TRUE(app_.GetWorld().GetInput().WantsTextInput());
    app_.Type(u"Ёжик");
    EXPECT_EQ(field_->Text(), u"Ёжик");
    app_.PressKey(Key::Backspace);
    EXPECT_EQ(field_->Text(), u"Ёжи");
    // Losing the focus also turns text input off but leaves the typed text in place.
    ASSERT_TRUE(app_.Tap("Elsewhere"));
    EXPECT_FALSE(field_->IsFocused());
    EXPECT_FALSE(app_.GetWorld().GetInput().WantsTextInput());
    EXPECT_EQ(Shown(), u"Ёжи");
}

TEST_F(TextFieldTest, StopsAtTheLimitDropsControlCharactersAndSubmitsOnEnter) {
    ASSERT_TRUE(app_.Tap("NameField"));
    // Eight letters and two control characters. The tab and the 0x7F take up no room in the limit
    // of 6: if they did, only four letters would fit instead of "абвгде".
    app_.Type(u"аб\tв\x7Fгдеёж");
    EXPECT_EQ(field_->Text(), u"абвгде");
    app_.PressKey(Key::Enter);
    EXPECT_EQ(submitted_, u"абвгде");
    EXPECT_FALSE(field_->IsFocused());
}

TEST_F(TextFieldTest, MovingTheFocusBetweenFieldsKeepsTextInputOn) {
    // The later field hands the focus to the earlier one, which updates first.
    ASSERT_TRUE(app_.Tap("MailField"));
    // If the field that loses the focus switched text input off after the other had switched it
    // on, the new field would have the focus but get no text. The taps go both ways so that both
    // update orders are covered.
    ASSERT_TRUE(app_.Tap("NameField"));
    EXPECT_TRUE(field_->IsFocused());
    EXPECT_FALSE(mail_->IsFocused());
    EXPECT_TRUE(app_.GetWorld().GetInput().WantsTextInput());
    ASSERT_TRUE(app_.Tap("MailField"));
    EXPECT_TRUE(app_.GetWorld().GetInput().WantsTextInput());
    app_.Type(u"a@b");
    EXPECT_EQ(mail_->Text(), u"a@b");
    EXPECT_EQ(field_->Text(), u"");
}

TEST_F(TextFieldTest, BackspaceRemovesAWholeSurrogatePair) {
    // The emoji takes two UTF-16 units, so Backspace has to remove both: taking one would leave
    // half a pair behind the "a". A limit of 0 does not empty the field, as the "a" left at the
    // end shows.
    field_->characterLimit = 0;
    field_->SetText(u"a\U0001F600");
    ASSERT_TRUE(app_.Tap("NameField"));
    app_.PressKey(Key::Backspace);
    EXPECT_EQ(field_->Text(), u"a");
}

// Keystrokes that all arrive between two frames, as a fast typist or a paste with keys makes
// them: each one reaches the field, in its order.
TEST_F(TextFieldTest, EveryKeystrokeOfOneFrameReachesTheFieldInOrder) {
    // Either a key or some text: when the key is set, the text is not used.
    struct Stroke {
        std::u16string text;
        std::optional<Key> key;
    };
    // The text before the strokes, the strokes of one frame, then the expected text and the
    // expected submission, empty when nothing may be submitted.
    struct Case {
        const char* what;
        std::u16string before;
        std::vector<Stroke> strokes;
        std::u16string after;
        std::optional<std::u16string> submitted;
    };
    // The order decides the results. After Enter the field has lost the focus, so the "б" that
    // follows is dropped. In the last case "абвгд" has room for one more letter: "е" fits and "ж"
    // does not, Backspace removes the "е", and "з" takes the free place.
    const Case cases[] = {
        {"two letters", u"", {{u"а", {}}, {u"б", {}}}, u"аб", {}},
        {"a letter, Backspace, a letter", u"", {{u"а", {}}, {u"", Key::Backspace}, {u"б", {}}}, u"б", {}},
        {"two Backspaces", u"абв", {{u"", Key::Backspace}, {u"", Key::Backspace}}, u"а", {}},
        {"Backspace before the letters", u"аб", {{u"", Key::Backspace}, {u"вг", {}}}, u"авг", {}},
        {"a letter, Enter, a letter", u"", {{u"а", {}}, {u"", Key::Enter}, {u"б", {}}}, u"а", u"а"},
        {"past the limit, Backspace, a letter",
         u"абвгд",
         {{u"еж", {}}, {u"", Key::Backspace}, {u"з", {}}},
         u"абвгдз",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one scene, so the submission of an earlier case has to be cleared.
        submitted_.reset();
        field_->SetText(c.before);
        // The first case and the one after Enter start without the focus; the others still hold it
        // from the case before.
        if (!field_->IsFocused()) {
            ASSERT_TRUE(app_.Tap("NameField"));
        }
        // The strokes go straight into the input, with no frame run between them, so they are all
        // waiting when the single frame below starts.
        Input& input = app_.GetWorld().GetInput();
        for (const Stroke& stroke : c.strokes) {
            if (stroke.key) input.KeyDown(*stroke.key);
            else input.Text(stroke.text);
        }
        app_.RunFrames(1);
        EXPECT_EQ(field_->Text(), c.after);
        EXPECT_EQ(submitted_, c.submitted);
    }
}

// Ten rows of 90 units with gaps of 10 make a content 990 units high in a view of 300, so the
// offset can run from 0 to 690. The view is centred on the 960-pixel screen and covers the rows of
// pixels from 330 to 630.
struct ScrollViewTest : ::testing::Test {
    void SetUp() override {
        LoadTestScene(app_, [this](World&, GameObject& canvas) {
            GameObject& view = AddBox(canvas, "List", {0.5f, 0.5f}, {400, 300}, Color{230, 230, 230, 255});
            GameObject& content = view.CreateChild("Content");
            content.AddComponent<UiRect>();
            VerticalLayout& layout = content.AddComponent<VerticalLayout>();
            layout.spacing = 10;
            // The content takes its height from its rows; the scroll range the tests expect is
            // that height less the view's.
            layout.fitsHeight = true;
            for (int i = 0; i < 10; ++i) {
                // The width of 0 is only a start: the layout stretches the row to the view's
                // width, which the first test checks.
                GameObject& row =
                    AddBox(content, "Row" + std::to_string(i), {0.5f, 1}, {0, 90}, Color{42, 157, 143, 255});
                row.AddComponent<Button>().OnClick([this, i] { clicked_ = i; });
            }
            scroll_ = &view.AddComponent<ScrollView>();
        });
    }
    HeadlessApp app_{FakeClock{}, 3, WithShippedFonts()};
    ScrollView* scroll_ = nullptr;
    // -1 stands for no click, as row 0 is a valid result.
    int clicked_ = -1;
};

TEST_F(ScrollViewTest, LayoutStacksRowsFromTheTopAndClipsThemToTheView) {
    const Rect view = ScreenRectOf(app_.GetWorld(), *app_.Find("List"), {540, 960});
    const Rect first = ScreenRectOf(app_.GetWorld(), *app_.Find("Row0"), {540, 960});
    const Rect second = ScreenRectOf(app_.GetWorld(), *app_.Find("Row1"), {540, 960});
    EXPECT_FLOAT_EQ(first.y, view.y);
    EXPECT_FLOAT_EQ(first.width, view.width);
    // One row of 90 and one gap of 10.
    EXPECT_FLOAT_EQ(second.y, first.y + 100);
    // Row 3 starts below the view's bottom edge: it must not be drawn there.
    EXPECT_EQ(app_.PixelAt(270, static_cast<int>(view.y + view.height) + 20), paperColor);
}

TEST_F(ScrollViewTest, DragMovesTheContentWithinItsBoundsAndDoesNotClick) {
    // A drag of 200 pixels upwards moves the content by as much. It starts on a row, which is a
    // button, so without the drag check its release could count as a click.
    app_.Drag({270, 560}, {270, 360});
    EXPECT_EQ(clicked_, -1);
    EXPECT_NEAR(scroll_->Offset().y, 200, 0.5);
    // This drag asks for 600 more on top of 200, and the offset stops at 690.
    app_.Drag({270, 600}, {270, 0});
    EXPECT_NEAR(scroll_->Offset().y, 10 * 90 + 9 * 10 - 300, 0.5);  // no further than the last row
    EXPECT_NEAR(scroll_->NormalizedPosition(), 1.0, 1e-4);
    app_.Drag({270, 400}, {270, 950});
    EXPECT_NEAR(scroll_->Offset().y, 690 - 550, 0.5);
    // From 140, a drag of 550 down would lead to -410; the offset has to stop at exactly 0.
    app_.Drag({270, 400}, {270, 950});
    EXPECT_EQ(scroll_->Offset().y, 0);  // no further than the first row
}

TEST_F(ScrollViewTest, WheelScrollsAndATapStillClicksTheRowUnderIt) {
    // The pointer is put over the list first, so that the wheel acts on it. Two notches give 120
    // units, 60 a notch. Without the scroll the click below would land on row 0, so the result 1
    // also shows that hits follow the scrolled content.
    app_.PointerMove({270, 480});
    app_.GetWorld().GetInput().Wheel(-2);
    app_.RunFrames(1);
    EXPECT_NEAR(scroll_->Offset().y, 120, 0.5);
    app_.Click({270, 340});  // 10 units below the view's top edge
    EXPECT_EQ(clicked_, 1);  // row 1 spans 100..190 of the content, now shown from 120
}

struct HitTestTest : ::testing::Test {
    HeadlessApp app_{FakeClock{}, 3, WithShippedFonts()};
};

TEST_F(HitTestTest, FindsTheNearestWorldObjectAndCanvasControlsOverTheWorld) {
    // Far covers -1 to 1 on both axes and Near covers 0 to 1 across, so they overlap in Far's
    // right half, where the smaller z wins. Rotated stands 3 units up, away from both.
    LoadTestScene(app_, [](World& world, GameObject& canvas) {
        GameObject& far = world.CreateObject("Far");
        far.transform.localPosition.z = 5;
        far.AddComponent<HitBox>(Vector2{2, 2});
        GameObject& near = world.CreateObject("Near");
        near.transform.localPosition = {0.5f, 0, 1};
        near.AddComponent<HitBox>(Vector2{1, 1});
        GameObject& rotated = world.CreateObject("Rotated");
        rotated.transform.localPosition = {0, 3, 0};
        rotated.transform.localRotationDegrees = 45;
        rotated.AddComponent<HitBox>(Vector2{1, 1});
        AddBox(canvas, "Panel", {0.5f, 0.1f}, {540, 100}, Color{0, 0, 0, 255});
    });
    // The camera shows 10 units over 960 pixels: 96 pixels a unit, the origin at the centre.
    auto targetAt = [&](float x, float y) {
        // A frame runs between the move and the question, so the target belongs to the new
        // position.
        app_.PointerMove({x, y});
        app_.RunFrames(1);
        const GameObject* target = app_.GetWorld().GetInput().PointerTarget();
        return target != nullptr ? target->name : std::string("none");
    };
    EXPECT_EQ(targetAt(270 + 48, 480), "Near");
    EXPECT_EQ(targetAt(270 - 80, 480), "Far");
    // 40 pixels are 0.417 units on each axis, inside an upright box of half size 0.5. Along the
    // turned box's own axis the point is 0.589 away, so it misses.
    EXPECT_EQ(targetAt(270 + 40, 480 - 288 - 40), "none");  // a corner of the rotated box's bounds only
    // 60 pixels are 0.625 units: outside an upright box, but within the 0.707 from the turned
    // box's centre to its tip.
    EXPECT_EQ(targetAt(270, 480 - 288 - 60), "Rotated");    // its tip, along the diagonal
    EXPECT_EQ(targetAt(270, 960 - 96), "Panel");
    // The last pointer position is 384 pixels below the centre, which is 4 units. The world point
    // is still reported while a canvas control is the target.
    const Vector2 world = app_.GetWorld().GetInput().PointerWorld();
    EXPECT_NEAR(world.x, 0, 1e-4);
    EXPECT_NEAR(world.y, -4, 1e-4);
}

}  // namespace

namespace {

TEST(HeadlessApp, FindsTheShippedFontWithoutBeingTold) {
    // No options are passed, unlike in the fixtures above, so the app has to find the font by
    // itself for the letter to appear.
    HeadlessApp app{FakeClock{}, /*seed=*/7};
    LoadTestScene(app, [](World&, GameObject& canvas) {
        GameObject& label = canvas.CreateChild("Big");
        UiRect::Anchored(label.AddComponent<UiRect>(), {0.5f, 0.5f}, {540, 300}, {0.5f, 0.5f});
        label.AddComponent<TextLabel>(u"Ж", 300, Color{0, 0, 0, 255});
    });
    int inked = 0;
    const PixelImage screen = app.Screenshot();
    // Samples every third pixel of the middle row, 180 in all. Only pure black counts, so the
    // smoothed edges of the letter are left out.
    for (int x = 0; x < screen.width; x += 3) inked += screen.At(x, 480) == Color{0, 0, 0, 255} ? 1 : 0;
    EXPECT_GT(inked, 5);  // the letter's strokes cross the middle line
}

}  // namespace

namespace {

// The first and last rows holding ink of the given colour, within a column band.
std::pair<int, int> InkRows(const PixelImage& screen, int left, int right, Color ink) {
    // Both stay -1 when no pixel matches. The colour has to match exactly, so half-covered edge
    // pixels do not count, and the right column is not included.
    int first = -1, last = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = left; x < right; ++x)
            if (screen.At(x, y) == ink) {
                if (first < 0) first = y;
                last = y;
                // One matching pixel is enough for a row, so the scan goes on with the next one.
                break;
            }
    return {first, last};
}

TEST(TextLabel, MiddleOfLettersCentresALowerCaseLetterInItsBox) {
    HeadlessApp app{FakeClock{}, 7};
    LoadTestScene(app, [](World&, GameObject& canvas) {
        GameObject& letter = canvas.CreateChild("Letter");
        UiRect::Anchored(letter.AddComponent<UiRect>(), {0.5f, 0.5f}, {200, 200}, {0.5f, 0.5f});  // rows 380..580
        // This letter has no part above or below the lower-case height, so the middle of its ink
        // is the middle of the letters themselves.
        TextLabel& label = letter.AddComponent<TextLabel>(u"о", 160, Color{0, 0, 0, 255});
        label.verticalAlign = VerticalAlign::MiddleOfLetters;
    });
    // The column band is the box's own width, 170 to 370. The check on top stops the test when no
    // ink was found, before -1 can go into the average.
    const auto [top, bottom] = InkRows(app.Screenshot(), 170, 370, Color{0, 0, 0, 255});
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 480, 4);
}

}  // namespace

namespace {

TEST(Renderer, TranslucentShadeBlendsTheSameOnEveryFrame) {
    HeadlessApp app{FakeClock{}, 7};
    LoadTestScene(app, [](World&, GameObject& canvas) {
        GameObject& shade = canvas.CreateChild("Shade");
        shade.AddComponent<Image>(Color{0, 0, 0, 128});  // fills the canvas
    });
    // Black at alpha 128 adds no light and leaves 127/255 of the background: 244 becomes 121, 235
    // becomes 117 and 221 becomes 110. The tolerance of 2 leaves room for rounding.
    const Color expected{static_cast<std::uint8_t>(0xF4 * 127 / 255), static_cast<std::uint8_t>(0xEB * 127 / 255),
                         static_cast<std::uint8_t>(0xDD * 127 / 255), 255};
    // If a frame were drawn over the one before without clearing it, the shade would darken again,
    // from 121 to about 60 in red, so several frames are compared.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const Color seen = app.PixelAt(100, 100);
        EXPECT_NEAR(seen.r, expected.r, 2);
        EXPECT_NEAR(seen.g, expected.g, 2);
        EXPECT_NEAR(seen.b, expected.b, 2);
        app.RunFrames(1);
    }
}

}  // namespace

namespace {

TEST(Canvas, ScalesWithTheWindowAndKeepsAnchorsOnTheEdges) {
    struct Case {
        int width, height;
        Rect corner;
    };
    // A 100 x 50 box anchored to the top-right corner, 10 units in from both edges.
    const std::vector<Case> cases = {
        {540, 960, {430, 10, 100, 50}},
        {1080, 1920, {860, 20, 200, 100}},  // twice the pixels: twice the size
        {960, 960, {850, 10, 100, 50}},     // wider than 9:16: the canvas grows sideways
    };
    // The window size comes from the options, so each case builds an app of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        AppOptions options;
        options.width = c.width;
        options.height = c.height;
        HeadlessApp app{FakeClock{}, 7, options};
        LoadTestScene(app, [](World&, GameObject& canvas) {
            GameObject& box = canvas.CreateChild("Box");
            // Anchor and pivot are both the top-right corner, so the offset below is the gap to
            // the edges; y goes up, so -10 moves the box down. At 540 wide the left edge is 540 -
            // 10 - 100 = 430.
            UiRect::Anchored(box.AddComponent<UiRect>(), {1, 1}, {100, 50}, {1, 1});
            box.transform.localPosition = {-10, -10, 0};
            box.AddComponent<Image>(Color{0, 0, 0, 255});
        });
        const Vector2 screen{static_cast<float>(c.width), static_cast<float>(c.height)};
        EXPECT_EQ(ScreenRectOf(app.GetWorld(), *app.Find("Box"), screen), c.corner);
    }
}

TEST(Camera, NarrowViewGrowsTallerToKeepTheWidthInView) {
    Camera camera;
    camera.halfHeight = 5;
    camera.minHalfWidth = 3;
    // With a half height of 5 this window would show a half width of only 2.81, less than the 3
    // asked for, so the height has to grow.
    EXPECT_FLOAT_EQ(camera.EffectiveHalfHeight({540, 960}), 5.3333335f);  // 3 / (540 / 960)
    // A square window already shows a half width of 5, so the set height stays.
    EXPECT_FLOAT_EQ(camera.EffectiveHalfHeight({960, 960}), 5);
    // A minimum of 0 turns the rule off: the height stays 5 although the half width is then only
    // about 0.52.
    camera.minHalfWidth = 0;
    EXPECT_FLOAT_EQ(camera.EffectiveHalfHeight({100, 960}), 5);
}

}  // namespace
