// The plane crop editor driven through the pointer: the plane fitted to the photo, the zoom
// buttons and their limit, a drag held inside the frame, the quarter turns, and the cut-out,
// which is what the frame shows (turned back to the photo's own orientation).
#include "AvatarEditorHarness.h"

#include "content/screens/AvatarEditor.h"

#include "platform/ImageCodecs.h"

namespace AvatarTests {
namespace {

using LettrixScreens::AvatarEditor;
using LettrixScreens::TouchControl;
using Platform::Vector2;

constexpr float eps = 2e-3f;

class CropEditor : public EditorTest {
protected:
    CropEditor() : EditorTest(LettrixScreens::avatarCropScreen) {}
    // Hides the base class's `Editor()`, which looks for a different component on a different
    // object.
    AvatarEditor& Editor() { return *app_.Find("Main Camera")->GetComponent<AvatarEditor>(); }
    Platform::GameObject& Plane() { return *app_.Find("AvatarPlane"); }
    Vector2 Scale() { return Plane().transform.localScale; }
    // A failed `ASSERT` in here leaves only this helper, and the calling test carries on.
    void LoadPhoto(int width, int height) {
        app_.DropFile(WriteJpeg("photo.jpg", width, height));
        app_.RunFrames(2);
        ASSERT_NE(Editor().TestTexture, nullptr);
    }
    // Moves the pointer from the frame's centre by `units` world units, pressed.
    void DragBy(Vector2 units, Vector2 fromUnits = {}) {
        const Vector2 centre = WindowCentre("Frame");
        const float ppu = PixelsPerUnit();
        // World y grows upwards and screen y downwards, hence the minus on y here and in the end
        // point.
        const Vector2 from{centre.x + fromUnits.x * ppu, centre.y - fromUnits.y * ppu};
        app_.Drag(from, {from.x + units.x * ppu, from.y - units.y * ppu}, 8);
        app_.RunFrames(1);
    }
    float FrameLeft() { return app_.Find("BottomLeftPoint")->WorldPosition().x; }
};

TEST_F(CropEditor, ThePlaneIsFittedWithItsShorterSideSixUnitsLong) {
    struct Case {
        int width, height;
        Vector2 scale;
    };
    // 600 x 800 has 100 pixels to the unit, giving 6 x 8. For 1024 x 768 it is 768 / 6 = 128
    // pixels, giving 8 x 6.
    const Case cases[] = {{600, 800, {6, 8}}, {1024, 768, {8, 6}}, {500, 500, {6, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        LoadPhoto(c.width, c.height);
        EXPECT_EQ(Editor().TestTexture->Width(), c.width);
        EXPECT_NEAR(Scale().x, c.scale.x, eps);
        EXPECT_NEAR(Scale().y, c.scale.y, eps);
        // `initialSize` is static, so each newly loaded photo must replace the value left by the
        // one before.
        EXPECT_EQ(TouchControl::initialSize, Scale());
    }
}

TEST_F(CropEditor, ZoomingNeverGoesBelowTheFittedSize) {
    LoadPhoto(1024, 768);
    ASSERT_TRUE(app_.Tap("ZoomOut"));
    EXPECT_EQ(Scale(), (Vector2{8, 6}));
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    // Each `ZoomIn` multiplies by 1.2, so two give 1.44 and a width of 11.52.
    EXPECT_NEAR(Scale().x, 8 * 1.44f, eps);
    EXPECT_NEAR(Scale().y, 6 * 1.44f, eps);
    ASSERT_TRUE(app_.Tap("ZoomOut"));
    EXPECT_NEAR(Scale().x, 8 * 1.44f * 0.8f, eps);
    // `ZoomOut` multiplies by 0.8, and 9.216 * 0.8 = 7.37 would be below the fitted 8. The first
    // of these taps therefore stops at 8 and the others change nothing.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(app_.Tap("ZoomOut"));
    EXPECT_EQ(Scale(), (Vector2{8, 6}));
}

TEST_F(CropEditor, ADragMovesThePlaneAndStopsWhereItWouldUncoverTheFrame) {
    LoadPhoto(1024, 768);  // 8 x 6 units over a frame of 5: 1.5 to spare on each side
    const float x0 = Plane().WorldPosition().x;
    DragBy({-1, 0});
    EXPECT_NEAR(Plane().WorldPosition().x, x0 - 1, 0.05f);
    // After the move left, the left edge lies 2.5 units outside the frame, so a drag of 4 would
    // end 1.5 inside it. The press starts 2 units left of the centre, still within the frame's
    // half side of 2.5.
    DragBy({4, 0}, {-2, 0});  // would bring the left edge inside the frame
    const LettrixScreens::PlaneBounds b = LettrixScreens::BoundsOf(Plane());
    EXPECT_NEAR(b.centre.x - b.size.x / 2, FrameLeft(), eps);
    // A pointer that moves only outside the frame drags nothing.
    const float before = Plane().WorldPosition().y;
    // The press is 2.8 units below the centre, outside the frame. The plane has 0.5 to spare
    // vertically, so a drag of 0.4 would show if it were accepted.
    DragBy({0, -0.4f}, {0, -2.8f});
    EXPECT_FLOAT_EQ(Plane().WorldPosition().y, before);
}

TEST_F(CropEditor, TheCutOutIsWhatTheFrameShowsInThePhotosOwnOrientation) {
    struct Case {
        const char* what;
        const char* taps[3];
        Vector2 drag;
        int clockwiseTurns;
    };
    // Taps come before the drag, so the drag acts on a plane already zoomed or turned. A quarter
    // turn makes the 8 x 6 plane 6 wide and 8 high: an upward drag of 1.2 then fits within the 1.5
    // to spare, while unturned there is only 0.5.
    const Case cases[] = {
        {"as fitted", {}, {}, 0},
        {"zoomed in and moved", {"ZoomIn", "ZoomIn"}, {0.9f, -0.6f}, 0},
        {"moved and turned clockwise", {"RotateRight"}, {0, 1.2f}, 1},
        {"turned clockwise", {"RotateRight"}, {}, 1},
        {"moved up", {}, {0, 1.2f}, 0},
        {"moved right turned", {"RotateRight"}, {1.2f, 0}, 1},
        {"zoomed and turned back", {"ZoomIn", "RotateLeft"}, {-0.7f, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadPhoto(1024, 768);
        // The cases share one screen, so a turn from the previous case must not carry over.
        Plane().transform.localRotationDegrees = 0;
        for (const char* tap : c.taps) {
            if (tap != nullptr) {
                ASSERT_TRUE(app_.Tap(tap));
            }
        }
        if (c.drag.x != 0 || c.drag.y != 0) DragBy(c.drag);
        app_.RunFrames(1);
        Platform::PixelImage shown = WindowOnScreen("Frame");
        // The screenshot shows the turned photo but the cut-out keeps the photo's own orientation,
        // so the turn is undone before comparing.
        if (c.clockwiseTurns == 1) shown = QuarterTurn(shown, false);
        if (c.clockwiseTurns == -1) shown = QuarterTurn(shown, true);
        const std::optional<Platform::PixelImage> cut = Editor().copySelectedPixelsToNewTexture(false);
        ASSERT_TRUE(cut.has_value());
        ASSERT_EQ(cut->width, 256);
        ASSERT_EQ(cut->height, 256);
        // An average of up to 8 steps out of 255 is allowed, because the two pictures are
        // resampled along different paths.
        EXPECT_LT(MeanDifference(*cut, shown), 8.0);
    }
    EXPECT_TRUE(client_->uploads.empty());  // previews only
}

TEST_F(CropEditor, PreviewShowsTheCutOutAndSaveUploadsIt) {
    LoadPhoto(600, 800);
    ASSERT_TRUE(app_.Tap("Preview"));
    const auto* result = app_.Find("ResultAvatarPlane")->GetComponent<Platform::SpriteRenderer>();
    ASSERT_TRUE(result->sprite.has_value());
    EXPECT_EQ(result->sprite->texture->Width(), 256);
    EXPECT_TRUE(client_->uploads.empty());
    // Preview alone uploads nothing; each tap on `Save` must send one picture, hence two uploads.
    ASSERT_TRUE(app_.Tap("Save"));
    ASSERT_TRUE(app_.Tap("Save"));
    ASSERT_EQ(client_->uploads.size(), 2u);
    const std::optional<Platform::PixelImage> sent = Platform::DecodeJpeg(client_->uploads.back());
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->width, 256);
    ASSERT_NE(LettrixGame::Lettrix::userAvatar, nullptr);
    EXPECT_EQ(LettrixGame::Lettrix::userAvatar->width, 256);
    ASSERT_TRUE(app_.Tap("Back"));
    EXPECT_EQ(client_->menuLoads, 1);
}

}  // namespace
}  // namespace AvatarTests
