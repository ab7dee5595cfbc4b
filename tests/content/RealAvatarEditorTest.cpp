// The editor driven through the pointer: zooming keeps its factor and the point under the
// window's centre, closes a gap at an edge and stops where the photo just fills the window;
// a turn keeps the layout size; the saved picture is 256 x 256 and what the window showed.
#include "AvatarEditorHarness.h"

#include "content/screens/AvatarSaved.h"

#include "platform/ImageCodecs.h"

namespace AvatarTests {
namespace {

using Platform::Vector2;

class AvatarEditor : public EditorTest {
protected:
    void LoadPhoto(int width, int height) {
        app_.DropFile(WriteJpeg("photo.jpg", width, height));
        app_.RunFrames(1);
        ASSERT_NE(PhotoTexture(), nullptr);
    }
    Vector2 Layout() { return Editor().LayoutSize(); }
    Vector2 Offset() { return Editor().Offset(); }
    // Drags inside the window by `units` world units.
    void DragBy(Vector2 units) {
        const Vector2 from = WindowCentre();
        const float ppu = PixelsPerUnit();
        app_.Drag(from, {from.x + units.x * ppu, from.y - units.y * ppu}, 8);
    }
    // The photo's edges against the window's: left, bottom, right, top gaps (positive: covered).
    void ExpectWindowCovered() {
        const Vector2 size = Layout(), at = Offset();
        const bool isTurned =
            std::fmod(std::fabs(Editor().avatarTransform->transform.localRotationDegrees), 180.0f) > 1;
        const float w = isTurned ? size.y : size.x, h = isTurned ? size.x : size.y;
        EXPECT_LE(at.x - w / 2, -2.5f + 1e-3f);
        EXPECT_GE(at.x + w / 2, 2.5f - 1e-3f);
        EXPECT_LE(at.y - h / 2, -2.5f + 1e-3f);
        EXPECT_GE(at.y + h / 2, 2.5f - 1e-3f);
    }
    Platform::PixelImage LastUpload() {
        const std::vector<std::uint8_t>& jpeg = client_->uploads.back();
        return Platform::DecodeJpeg(jpeg).value_or(Platform::PixelImage{});
    }
};

constexpr float eps = 2e-3f;

TEST_F(AvatarEditor, ANewPhotoKeepsItsProportionsWithItsShorterSideAcrossTheWindow) {
    struct Case {
        int width, height;
        Vector2 layout;
    };
    const Case cases[] = {{800, 600, {5 * 800.0f / 600, 5}}, {300, 500, {5, 5 * 500.0f / 300}}, {256, 256, {5, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        LoadPhoto(c.width, c.height);
        EXPECT_NEAR(Layout().x, c.layout.x, eps);
        EXPECT_NEAR(Layout().y, c.layout.y, eps);
        EXPECT_EQ(Offset(), (Vector2{0, 0}));
    }
}

TEST_F(AvatarEditor, ZoomingInKeepsTheFactorAndThePointUnderTheWindowsCentre) {
    LoadPhoto(800, 600);
    DragBy({0.5f, 0});
    const Vector2 before = Offset(), layout = Layout();
    EXPECT_NEAR(before.x, 0.5f, 0.05f);
    const float centreX = 0.5f - before.x / layout.x;  // the photo's point on the window's centre
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    EXPECT_NEAR(Layout().x, layout.x * 1.25f, eps);
    EXPECT_NEAR(Layout().y, layout.y * 1.25f, eps);
    EXPECT_NEAR(Offset().x, before.x * 1.25f, eps);
    EXPECT_NEAR(0.5f - Offset().x / Layout().x, centreX, 1e-4f);

    // The wheel zooms by its own factor about the same point.
    app_.PointerMove(WindowCentre());
    app_.GetWorld().GetInput().Wheel(1);
    app_.RunFrames(1);
    EXPECT_NEAR(Layout().x, layout.x * 1.25f * 1.1f, eps);
    EXPECT_NEAR(0.5f - Offset().x / Layout().x, centreX, 1e-4f);
}

TEST_F(AvatarEditor, ZoomingOutClosesTheGapAtAnEdgeAndStopsWhereThePhotoJustFillsTheWindow) {
    LoadPhoto(800, 600);
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    const Vector2 big = Layout();
    DragBy({10, 0});  // as far right as it goes: the photo's left edge on the window's
    EXPECT_NEAR(Offset().x, (big.x - 5) / 2, eps);
    ExpectWindowCovered();

    ASSERT_TRUE(app_.Tap("ZoomOut"));  // 0.8 still covers: the factor is kept
    EXPECT_NEAR(Layout().x, big.x * 0.8f, eps);
    EXPECT_NEAR(Offset().x - Layout().x / 2, -2.5f, eps);  // the left edge stays on the window's
    ExpectWindowCovered();

    for (int k = 0; k < 5; ++k) ASSERT_TRUE(app_.Tap("ZoomOut"));
    EXPECT_NEAR(Layout().y, 5, eps);  // the shorter side just spans the window
    EXPECT_NEAR(Layout().x, 5 * 800.0f / 600, eps);
    EXPECT_NEAR(Offset().x - Layout().x / 2, -2.5f, eps);
    ExpectWindowCovered();
}

TEST_F(AvatarEditor, DraggingMovesThePhotoButNeverUncoversTheWindow) {
    LoadPhoto(600, 900);  // layout 5 x 7.5: it moves only up and down
    struct Case {
        Vector2 by, offset;
    };
    const Case cases[] = {
        {{0, 0.6f}, {0, 0.6f}}, {{1, -0.3f}, {0, 0.3f}}, {{0, 5}, {0, 1.25f}}, {{0, -9}, {0, -1.25f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.by.x) + " " + std::to_string(c.by.y));
        DragBy(c.by);
        EXPECT_NEAR(Offset().x, c.offset.x, 0.05f);
        EXPECT_NEAR(Offset().y, c.offset.y, 0.05f);
        ExpectWindowCovered();
    }
    // A press outside the window drags nothing.
    const Vector2 before = Offset();
    const Vector2 below = {WindowCentre().x, WindowCentre().y + 3.2f * PixelsPerUnit()};
    app_.Drag(below, {below.x, below.y - 100}, 6);
    EXPECT_EQ(Offset(), before);
}

TEST_F(AvatarEditor, AQuarterTurnKeepsTheLayoutSizeAndTheWindowCovered) {
    LoadPhoto(800, 600);
    DragBy({10, 0});
    const Vector2 layout = Layout();
    ASSERT_TRUE(app_.Tap("RotateRight"));
    EXPECT_FLOAT_EQ(Editor().avatarTransform->transform.localRotationDegrees, -90);
    EXPECT_EQ(Layout(), layout);
    ExpectWindowCovered();  // turned, the photo's 5 units span the window's width: no room left
    EXPECT_NEAR(Offset().x, 0, eps);
    ASSERT_TRUE(app_.Tap("RotateLeft"));
    ASSERT_TRUE(app_.Tap("RotateLeft"));
    EXPECT_FLOAT_EQ(Editor().avatarTransform->transform.localRotationDegrees, 90);
    EXPECT_EQ(Layout(), layout);
}

TEST_F(AvatarEditor, TheSavedPictureIs256SquareAndWhatTheWindowShowed) {
    int heard = 0;
    std::int32_t heardUser = 0;
    LettrixScreens::SetAvatarSavedHook([&](std::int32_t user, const Platform::PixelImage& picture) {
        ++heard;
        heardUser = user;
        EXPECT_EQ(picture.width, 256);
    });
    LettrixGame::Lettrix::userID = 77;
    struct Case {
        const char* what;
        int width, height;
        const char* taps[3];
        Vector2 drag;
    };
    const Case cases[] = {
        {"a wide photo as it came", 800, 600, {}, {}},
        {"a tall photo zoomed and moved", 300, 500, {"ZoomIn", "ZoomIn"}, {0.8f, -1}},
        {"a big photo turned", 3000, 2000, {"RotateLeft", "ZoomIn"}, {-1, 0.5f}},
        {"a long strip", 100, 1200, {"ZoomOut"}, {0, 30}},
    };
    std::size_t uploads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadPhoto(c.width, c.height);
        for (const char* tap : c.taps) {
            if (tap != nullptr) {
                ASSERT_TRUE(app_.Tap(tap));
            }
        }
        if (c.drag.x != 0 || c.drag.y != 0) DragBy(c.drag);
        app_.RunFrames(1);
        const Platform::PixelImage shown = WindowOnScreen();
        ASSERT_TRUE(app_.Tap("Save"));
        ASSERT_EQ(client_->uploads.size(), ++uploads);
        const Platform::PixelImage saved = LastUpload();
        ASSERT_EQ(saved.width, 256);
        ASSERT_EQ(saved.height, 256);
        EXPECT_LT(MeanDifference(saved, shown), 8.0);
        ASSERT_NE(LettrixGame::Lettrix::userAvatar, nullptr);
        EXPECT_EQ(LettrixGame::Lettrix::userAvatar->width, 256);
    }
    EXPECT_EQ(heard, static_cast<int>(uploads));
    EXPECT_EQ(heardUser, 77);
    LettrixScreens::SetAvatarSavedHook({});
}

TEST_F(AvatarEditor, TwoSavesSendTwoUploadsEachAsTheWindowWasThen) {
    LoadPhoto(800, 600);
    ASSERT_TRUE(app_.Tap("Save"));
    DragBy({10, 0});
    ASSERT_TRUE(app_.Tap("Save"));
    ASSERT_EQ(client_->uploads.size(), 2u);
    const Platform::PixelImage second = LastUpload();
    client_->uploads.pop_back();
    const Platform::PixelImage first = LastUpload();
    EXPECT_GT(MeanDifference(first, second), 10.0);
    EXPECT_LT(MeanDifference(second, WindowOnScreen()), 8.0);
}

TEST_F(AvatarEditor, WithoutAPhotoThereIsNothingToSave) {
    ASSERT_TRUE(app_.Tap("Save"));
    EXPECT_TRUE(client_->uploads.empty());
    EXPECT_EQ(Message(), u"Сначала выберите фото");
    EXPECT_EQ(LettrixGame::Lettrix::userAvatar, nullptr);
    LoadPhoto(400, 300);
    EXPECT_EQ(Message(), u"");
    ASSERT_TRUE(app_.Tap("Save"));
    EXPECT_EQ(client_->uploads.size(), 1u);
}

TEST_F(AvatarEditor, TheEditorStartsWithTheCurrentPictureAndGoesBackToTheMenu) {
    ASSERT_TRUE(app_.Tap("Back"));
    EXPECT_EQ(client_->menuLoads, 1);
    // A fresh screen shows the picture the player has now.
    LettrixGame::Lettrix::userAvatar = std::make_shared<const LettrixGame::Picture>(
        LettrixGame::Picture{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 200)});
    app_.LoadScene(LettrixScreens::avatarEditorScreen);
    app_.RunFrames(2);
    ASSERT_NE(PhotoTexture(), nullptr);
    EXPECT_EQ(PhotoTexture()->Width(), 64);
    EXPECT_EQ(Layout(), (Vector2{5, 5}));
}

}  // namespace
}  // namespace AvatarTests
