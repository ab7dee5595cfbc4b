// Tab, Shift+Tab, Enter and Space over the buttons and fields of the active window, driven
// through the keyboard of the headless app, and the mark drawn around the focused control.
#include "PlatformTestApp.h"

#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/Image.h"
#include "platform/TextField.h"
#include "platform/TextLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

// Reads the frame's Enter the way the game screen does for its OK.
class EnterWatcher : public Component {
public:
    // The copy shares the seen pointer, so a clone counts into the same integer.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<EnterWatcher>(*this); }
    void Update() override {
        // Counts an Enter that is still visible to ordinary components in this frame, which is how
        // the tests tell whether the focus has consumed the key.
        if (GetWorld().GetInput().IsKeyPressed(Key::Enter)) ++*seen;
    }
    // Has to be set before the first Enter, since Update does not check it for null.
    int* seen = nullptr;
};

// Builds one canvas of buttons, a text field and a hidden window for each test. Keys go in through
// Press, the focus is read back by name through FocusedName, and presses leave their traces in
// clicked_ and entersSeen_.
struct KeyboardFocusTest : ::testing::Test {
    void SetUp() override {
        LoadTestScene(app_, [this](World&, GameObject& canvas) {
            // Two rows of two, given out of reading order; a disabled and a hidden button between.
            AddButton(canvas, "BottomRight", {0.7f, 0.3f});
            // A larger y anchor is higher up: 0.8 is the top row, 0.3 the bottom one. Reading
            // order therefore differs from the order of creation, and the test can tell the two
            // apart.
            AddButton(canvas, "TopLeft", {0.3f, 0.8f});
            // At 0.55 and 0.45 this button and the hidden one lie between the rows, so they would
            // turn up in the middle of the Tab order if they were counted.
            AddButton(canvas, "Disabled", {0.5f, 0.55f}).GetComponent<Button>()->SetInteractable(false);
            AddButton(canvas, "Hidden", {0.5f, 0.45f}).SetActive(false);
            AddButton(canvas, "TopRight", {0.7f, 0.8f});
            AddButton(canvas, "BottomLeft", {0.3f, 0.3f});
            // Lowest of all at 0.1, so the field comes last in reading order.
            GameObject& field = AddBox(canvas, "Field", {0.5f, 0.1f}, {400, 70});
            field.CreateChild("Text").AddComponent<TextLabel>(u"", 32);
            field_ = &field.AddComponent<TextField>();
            canvas.CreateChild("Watcher").AddComponent<EnterWatcher>().seen = &entersSeen_;
            // A window over the rest, hidden until a test shows it.
            window_ = &AddBox(canvas, "Window", {0.5f, 0.5f}, {500, 500});
            window_->AddComponent<ClosedByBack>();
            AddButton(*window_, "Yes", {0.3f, 0.3f});
            AddButton(*window_, "No", {0.7f, 0.3f});
            // Hiding the window hides its buttons too, so Yes and No stay out of the Tab order
            // until it is shown.
            window_->SetActive(false);
        });
    }
    // Places the box with its centre on the anchor, a fraction of the parent, and gives it an
    // opaque image. The buttons, the field, the window and the shade are all made this way.
    GameObject& AddBox(GameObject& parent, std::string name, Vector2 anchor, Vector2 size) {
        GameObject& box = parent.CreateChild(std::move(name));
        UiRect::Anchored(box.AddComponent<UiRect>(), anchor, size, {0.5f, 0.5f});
        box.AddComponent<Image>(Color::Hex(0xFFF8EC));
        return box;
    }
    GameObject& AddButton(GameObject& parent, std::string name, Vector2 anchor) {
        // name is copied rather than moved, because the click handler still has to capture it.
        GameObject& button = AddBox(parent, name, anchor, {160, 70});
        button.AddComponent<Button>().OnClick([this, name] { clicked_.push_back(name); });
        return button;
    }
    // Runs a frame after the key, so its effect can be checked as soon as this returns.
    void Press(Key key) {
        app_.PressKey(key);
        app_.RunFrames(1);
    }
    std::string FocusedName() {
        const GameObject* focused = app_.GetWorld().Focus().Focused();
        // An empty string stands for no focus, which is distinct from every name used in the
        // scene.
        return focused != nullptr ? focused->name : "";
    }
    // Records the focus after each press, so the result lists the stops in order, without the
    // starting point.
    std::vector<std::string> TabThrough(Key key, int presses) {
        std::vector<std::string> names;
        for (int k = 0; k < presses; ++k) {
            Press(key);
            names.push_back(FocusedName());
        }
        return names;
    }

    HeadlessApp app_{FakeClock{}, 3, WithShippedFonts()};
    // Both pointers refer to objects owned by the app's world and are set by the scene callback in
    // SetUp.
    TextField* field_ = nullptr;
    GameObject* window_ = nullptr;
    std::vector<std::string> clicked_;
    int entersSeen_ = 0;
};

TEST_F(KeyboardFocusTest, TabGoesInReadingOrderOverWhatCanBePressedAndWrapsBothWays) {
    EXPECT_EQ(FocusedName(), "") << "no focus before the first Tab";
    // Five controls can be reached, so the sixth press wraps round to TopLeft.
    EXPECT_EQ(TabThrough(Key::Tab, 6),
              (std::vector<std::string>{"TopLeft", "TopRight", "BottomLeft", "BottomRight", "Field", "TopLeft"}));
    // Starts at TopLeft, where the forward run ended, so the first step back wraps to Field.
    EXPECT_EQ(TabThrough(Key::BackTab, 3), (std::vector<std::string>{"Field", "BottomRight", "BottomLeft"}));
    app_.GetWorld().Find("Canvas/TopRight")->GetComponent<Button>()->SetInteractable(false);
    // The focus is on BottomLeft; with TopRight disabled the next stop backwards is TopLeft, and
    // then it wraps to Field.
    EXPECT_EQ(TabThrough(Key::BackTab, 2), (std::vector<std::string>{"TopLeft", "Field"}))
        << "a button disabled meanwhile is passed over";
    EXPECT_TRUE(clicked_.empty()) << "moving the focus presses nothing";
}

TEST_F(KeyboardFocusTest, EnterAndSpacePressTheFocusedButtonAndTheScreenDoesNotSeeThatEnter) {
    Press(Key::Enter);
    EXPECT_EQ(entersSeen_, 1) << "without a focus Enter is the screen's";
    EXPECT_TRUE(clicked_.empty());
    // Tab focuses TopLeft and Enter presses it; the next Tab moves to TopRight, which Space
    // presses. Enter and Space are thus each tried on a button of their own.
    Press(Key::Tab);
    Press(Key::Enter);
    Press(Key::Tab);
    Press(Key::Space);
    EXPECT_EQ(clicked_, (std::vector<std::string>{"TopLeft", "TopRight"}));
    EXPECT_EQ(entersSeen_, 1) << "the Enter that pressed a button reaches nobody else";
}

TEST_F(KeyboardFocusTest, ATabbedFieldTakesTheTypingAndItsOwnEnter) {
    // With no focus yet, going backwards starts at the last control, which is the field.
    Press(Key::BackTab);
    ASSERT_EQ(FocusedName(), "Field");
    EXPECT_TRUE(field_->IsFocused());
    app_.Type(u"кот");
    Press(Key::Space);  // a field types its space from the text event, not from the key
    app_.RunFrames(1);
    // Had the Space key been taken as typing, the text would end in a space; had it pressed
    // something, clicked_ would not be empty below.
    EXPECT_EQ(field_->Text(), u"кот");
    Press(Key::Enter);
    EXPECT_TRUE(clicked_.empty());
    EXPECT_EQ(entersSeen_, 1) << "a field's Enter is left to it and the screen";
    Press(Key::Tab);
    EXPECT_EQ(FocusedName(), "TopLeft");
    EXPECT_FALSE(field_->IsFocused()) << "Tab leaves the field";
}

TEST_F(KeyboardFocusTest, AWindowKeepsTheFocusToItsButtonsAndClosingItEndsTheFocus) {
    Press(Key::Tab);
    window_->SetActive(true);
    // The focus is dropped in the frame after the window appears, not inside SetActive.
    app_.RunFrames(1);
    EXPECT_EQ(FocusedName(), "") << "the focus does not stay under the window";
    // The third press returns to Yes: Tab wraps within the window and does not reach the buttons
    // behind it.
    EXPECT_EQ(TabThrough(Key::Tab, 3), (std::vector<std::string>{"Yes", "No", "Yes"}));
    Press(Key::Enter);
    EXPECT_EQ(clicked_, (std::vector<std::string>{"Yes"}));
    window_->SetActive(false);
    app_.RunFrames(1);
    EXPECT_EQ(FocusedName(), "");
    // The focus held before the window opened is not restored, so Tab starts again from the first
    // control.
    Press(Key::Tab);
    EXPECT_EQ(FocusedName(), "TopLeft");
}

TEST_F(KeyboardFocusTest, WhatAShadeCoversTheKeysDoNotReach) {
    // The focus is first put where the shade will lie, so the test covers losing it as well as
    // skipping the covered buttons.
    Press(Key::Tab);
    ASSERT_EQ(FocusedName(), "TopLeft");
    // A shade over the top row, not a window the Back key closes: the pointer cannot reach
    // those buttons, and neither can Tab.
    GameObject& shade = AddBox(*app_.GetWorld().Find("Canvas"), "Shade", {0.5f, 0.8f}, {540, 120});
    // With an alpha of 128 the buttons still show through; a half-transparent cover blocks the
    // keys all the same.
    shade.GetComponent<Image>()->color = Color{43, 45, 66, 128};
    app_.RunFrames(1);
    EXPECT_EQ(FocusedName(), "") << "the focus does not stay under the shade";
    // Both buttons of the top row are passed over, and the fourth press wraps to BottomLeft.
    EXPECT_EQ(TabThrough(Key::Tab, 4), (std::vector<std::string>{"BottomLeft", "BottomRight", "Field", "BottomLeft"}));
}

TEST_F(KeyboardFocusTest, APointerPressOrTheButtonsEndEndsTheFocus) {
    Press(Key::Tab);
    ASSERT_EQ(FocusedName(), "TopLeft");
    // The tap does its normal work, pressing BottomRight, and also ends the keyboard focus without
    // moving it to the tapped button.
    ASSERT_TRUE(app_.Tap("BottomRight"));
    EXPECT_EQ(FocusedName(), "");
    EXPECT_EQ(clicked_, (std::vector<std::string>{"BottomRight"}));
    // With the focus gone, Tab starts over at TopLeft, the very button destroyed next.
    Press(Key::Tab);
    app_.GetWorld().Destroy(*app_.GetWorld().Find("Canvas/TopLeft"));
    app_.RunFrames(1);
    EXPECT_EQ(FocusedName(), "");
    // With no focused button left, Enter adds nothing to the one click made by the tap.
    Press(Key::Enter);
    EXPECT_EQ(clicked_.size(), 1u) << "nothing is pressed through a destroyed focus";
}

TEST_F(KeyboardFocusTest, TheMarkIsDrawnAroundTheFocusedButtonOnly) {
    const std::optional<Vector2> centre = app_.ScreenCentreOf("Canvas/TopLeft");
    ASSERT_TRUE(centre);
    // Just outside the button's left edge (80 px from its centre), in the mark's ink ring.
    const auto ringX = static_cast<int>(centre->x - 80 - 5.5f), y = static_cast<int>(centre->y);
    // Taken before the first Tab, so it is the bare background that the ring has to change and
    // later give back.
    const Color before = app_.PixelAt(ringX, y);
    Press(Key::Tab);
    const Color marked = app_.PixelAt(ringX, y);
    // The sum stays below 270 when the channels average less than 90, which means a dark pixel.
    EXPECT_LT(marked.r + marked.g + marked.b, 3 * 90) << "the ink ring shows beside the focused button";
    EXPECT_NE(marked, before);
    // Moves the focus to TopRight, so the ring beside TopLeft must vanish without a trace.
    Press(Key::Tab);
    EXPECT_EQ(app_.PixelAt(ringX, y), before) << "the mark moves with the focus";
}

}  // namespace
