// The picture screens in the whole app: the card's button opens the photo editor, a photo
// dropped onto the window and saved is the user's picture at once, and the editor's buttons
// lead to the other two screens and back to the menu.
#include "tests/client/AppHarness.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/platform/TestPhotos.h"

#include "content/screens/AvatarEditor.h"
#include "content/screens/AvatarSaved.h"
#include "content/screens/RealAvatarEditor.h"
#include "content/screens/SampleAvatar.h"

#include <gtest/gtest.h>

namespace ClientTests {
namespace {

using LettrixGame::Lettrix;

TEST(AvatarFlow, TheCardOpensTheEditorWhoseSaveIsThePictureAtOnce) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("EditAvatar"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::avatarEditorScreen));
    harness.App().RunFrames(3);

    TemporaryFolder folder;
    TestPhotos::Write(folder / "photo.jpg", TestPhotos::Jpeg(900, 600));
    harness.App().DropFile(folder / "photo.jpg");
    harness.App().RunFrames(2);
    int heard = 0;
    LettrixScreens::SetAvatarSavedHook([&](std::int32_t, const Platform::PixelImage& picture) {
        ++heard;
        EXPECT_EQ(picture.width, 256);
    });
    ASSERT_TRUE(harness.App().Tap("Save"));
    EXPECT_EQ(heard, 1);
    ASSERT_NE(Lettrix::userAvatar, nullptr);
    EXPECT_EQ(Lettrix::userAvatar->width, 256);
    LettrixScreens::SetAvatarSavedHook({});
    // Without a server the upload gives up, and the app goes back to the menu.
    ASSERT_TRUE(harness.WaitForScene("NewMenu", 30 * 25));
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.LiveControllers(), 1);
    EXPECT_EQ(Lettrix::userAvatar->width, 256);  // still the new picture
}

TEST(AvatarFlow, TheEditorLeadsToTheCropEditorTheBuilderAndBack) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("EditAvatar"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::avatarEditorScreen));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("OpenCropEditor"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::avatarCropScreen));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("Back"));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("EditAvatar"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::avatarEditorScreen));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("OpenSampleAvatar"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::sampleAvatarScreen));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("Back"));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.LiveControllers(), 1);
}

TEST(AvatarFlow, TheBackKeyClosesTheChooserFirstAndThenLeavesForTheMenu) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("EditAvatar"));
    ASSERT_TRUE(harness.WaitForScene(LettrixScreens::avatarEditorScreen));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("ChoosePhoto"));
    EXPECT_TRUE(harness.IsShowing("PhotoChooser"));
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    EXPECT_FALSE(harness.IsShowing("PhotoChooser"));
    EXPECT_EQ(harness.App().ActiveScene(), LettrixScreens::avatarEditorScreen);
    harness.App().PressKey(Platform::Key::Back);
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
}

}  // namespace
}  // namespace ClientTests
