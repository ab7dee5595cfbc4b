// What the player sees on the picture screens. With LETTRIX_SCREENSHOT_DIR set the pictures
// are saved there (docs/ keeps a copy).
#include "AvatarEditorHarness.h"

#include "content/screens/AvatarEditor.h"
#include "content/screens/SampleAvatar.h"

namespace AvatarTests {
namespace {

// Brings the picture screens into a state worth seeing and captures each one. A test taps, drops a
// file or drags, then calls Shot, which draws one more frame, compares two pixels to catch a blank
// screen and writes a PNG only when the environment names a folder. The derived fixtures reuse
// Shot and swap the screen in their constructors.
class AvatarScreens : public EditorTest {
protected:
    void Shot(const std::string& name) {
        app_.RunFrames(1);
        const Platform::PixelImage image = app_.Screenshot();
        // A picture with content: not one colour from the upper middle to the corner.
        EXPECT_NE(image.At(image.width / 2, image.height / 3), image.At(2, image.height - 2));
        if (const char* dir = std::getenv("LETTRIX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(app_.SaveScreenshot(std::filesystem::path(dir) / (name + ".png")));
        }
    }
};

TEST_F(AvatarScreens, ShowTheChooserAndTheEditorWithAPhoto) {
    // A home of the test's own, so the title reads as on a player's machine.
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("HOME", folder_.Path().c_str(), 1);
    const std::filesystem::path pictures = folder_ / "Изображения";
    std::filesystem::create_directory(pictures);
    Chooser().startFolder = pictures;
    for (const char* name : {"Дача", "Отпуск"}) std::filesystem::create_directory(pictures / name);
    const std::pair<int, int> sizes[] = {{1600, 1200}, {900, 1400}, {1000, 1000}, {1280, 720}, {640, 960}};
    int k = 0;
    for (const auto& [w, h] : sizes)
        TestPhotos::Write(pictures / ("IMG_20" + std::to_string(10 + k++) + ".jpg"), TestPhotos::Jpeg(w, h));
    ASSERT_TRUE(app_.Tap("ChoosePhoto"));
    // Thumbnails load one a frame, so eight frames cover the five photos.
    app_.RunFrames(8);
    Shot("avatar-chooser");
    // The two folders come first as Tile0 and Tile1, so this is the first photo.
    ASSERT_TRUE(app_.Tap("Tile2"));
    // Makes room for the drag: the shorter side just spans the 5-unit window at first, and a zoom
    // of 1.25 makes it 6.25, leaving 0.625 units on either side.
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    const Platform::Vector2 centre = WindowCentre();
    app_.Drag(centre, {centre.x + 0.6f * PixelsPerUnit(), centre.y + 0.3f * PixelsPerUnit()}, 6);
    Shot("avatar-editor");
    ::setenv("HOME", savedHome.c_str(), 1);
}

class CropScreen : public AvatarScreens {
protected:
    // Set here because gtest constructs the fixture before it runs SetUp and the test body.
    CropScreen() { screen_ = LettrixScreens::avatarCropScreen; }
};

TEST_F(CropScreen, ShowTheCropEditorWithAPhotoAndItsPreview) {
    app_.DropFile(WriteJpeg("photo.jpg", 1600, 1200));
    app_.RunFrames(2);
    ASSERT_TRUE(app_.Tap("ZoomIn"));
    ASSERT_TRUE(app_.Tap("RotateRight"));
    const Platform::Vector2 centre = WindowCentre("Frame");
    // Pointer y grows downwards, so this drags left and up.
    app_.Drag(centre, {centre.x - 0.5f * PixelsPerUnit(), centre.y - 0.4f * PixelsPerUnit()}, 6);
    ASSERT_TRUE(app_.Tap("Preview"));
    Shot("avatar-crop-editor");
}

class BuilderScreen : public AvatarScreens {
protected:
    BuilderScreen() { screen_ = LettrixScreens::sampleAvatarScreen; }
};

TEST_F(BuilderScreen, ShowTheFigureBuilderAfterASave) {
    ASSERT_TRUE(app_.Tap("HairRight"));
    ASSERT_TRUE(app_.Tap("Save"));
    Shot("avatar-sample-builder");
}

}  // namespace
}  // namespace AvatarTests
