// The two ways a photo reaches the editor, both through the pointer or the window: the chooser
// (folders, thumbnails, pages, a tap on a picture) and a file dropped onto the window; each
// gives one image-loaded notification, and a file that gives no picture only a message.
#include "AvatarEditorHarness.h"

namespace AvatarTests {
namespace {

using LettrixScreens::chooserPageSize;

// Feeds photos to the editor through the chooser and through dropped files, then checks what
// arrives. Each test writes its own files into the fixture's folder, acts through taps, the wheel
// or drops, and runs frames so that the screen can react. The outcome is read from the editor's
// texture and message, the messages the client received and the picker's subscribers. A good file
// replaces the texture; a refused one must leave it alone, so later checks in a test often rely on
// the photo loaded earlier.
class PhotoSources : public EditorTest {};

TEST_F(PhotoSources, TheChooserShowsFoldersAndPicturesAndHandsOverTheTappedOne) {
    std::filesystem::create_directory(folder_ / "Отпуск");
    TestPhotos::Write(folder_ / "Отпуск/море.png", TestPhotos::Png(90, 60));
    WriteJpeg("a.jpg", 800, 600);
    // Still listed as an entry: only the missing thumbnail and the tap reveal that it cannot be
    // decoded.
    TestPhotos::Write(folder_ / "broken.jpg", TestPhotos::Damaged(TestPhotos::Jpeg(400, 300)));
    TestPhotos::WriteText(folder_ / "notes.txt", "не картинка");

    ASSERT_TRUE(app_.Tap("ChoosePhoto"));
    ASSERT_TRUE(app_.Find("PhotoChooser")->ActiveInHierarchy());
    ASSERT_EQ(Chooser().Entries().size(), 3u);  // the folder, the two pictures; no text
    app_.RunFrames(4);                          // the thumbnails, one a frame
    const auto thumb = [&](int tile) {
        return app_.Find("Tile" + std::to_string(tile) + "/Thumb")->GetComponent<Platform::SpriteRenderer>();
    };
    EXPECT_TRUE(app_.Find("Tile0/Folder")->ActiveSelf());
    EXPECT_TRUE(thumb(1)->sprite.has_value());   // a.jpg
    EXPECT_FALSE(thumb(2)->sprite.has_value());  // broken.jpg has none
    EXPECT_FALSE(app_.Find("Tile3")->ActiveSelf());

    // A damaged file: a message, the chooser stays, the editor keeps its grey square.
    ASSERT_TRUE(app_.Tap("Tile2"));
    EXPECT_EQ(Message(), u"Файл изображения повреждён");
    EXPECT_TRUE(app_.Find("PhotoChooser")->ActiveInHierarchy());
    EXPECT_EQ(PhotoTexture(), nullptr);

    // Into the folder and back up.
    ASSERT_TRUE(app_.Tap("Tile0"));
    EXPECT_EQ(Chooser().Folder(), folder_ / "Отпуск");
    ASSERT_EQ(Chooser().Entries().size(), 1u);
    EXPECT_EQ(Chooser().Entries()[0].name, "море.png");
    ASSERT_TRUE(app_.Tap("Up"));
    EXPECT_EQ(Chooser().Folder(), folder_.Path());
    // The title shows the home folder as "~".
    {
        const char* old = std::getenv("HOME");
        // A copy, because the setenv below may invalidate the pointer getenv returned.
        const std::string saved = old != nullptr ? old : "";
        ::setenv("HOME", folder_.Path().c_str(), 1);
        // HOME changed while the chooser was open, so going into the folder and back up makes the
        // title be written again under the new value.
        ASSERT_TRUE(app_.Tap("Tile0"));
        EXPECT_EQ(app_.Find("PhotoChooser/Panel/Folder")->GetComponent<Platform::TextLabel>()->text, u"~/Отпуск");
        ASSERT_TRUE(app_.Tap("Up"));
        EXPECT_EQ(app_.Find("PhotoChooser/Panel/Folder")->GetComponent<Platform::TextLabel>()->text, u"~");
        ::setenv("HOME", saved.c_str(), 1);
    }

    // Entries are the folder, a.jpg and broken.jpg, so Tile1 is the good picture.
    ASSERT_TRUE(app_.Tap("Tile1"));
    EXPECT_FALSE(app_.Find("PhotoChooser")->ActiveInHierarchy());
    ASSERT_NE(PhotoTexture(), nullptr);
    EXPECT_EQ(PhotoTexture()->Width(), 800);
    EXPECT_EQ(PhotoTexture()->Height(), 600);
    // The message left by the damaged file must be gone once a picture loads.
    EXPECT_EQ(Message(), u"");
    ASSERT_FALSE(client_->messages.empty());
    // The loading notice goes to the client, while the editor's own message stays empty.
    EXPECT_EQ(client_->messages.back(), u"Загрузка изображения...");
}

TEST_F(PhotoSources, PagesTurnByButtonAndWheel) {
    // Two files more than a page holds, so the second page shows just Tile0 and Tile1.
    for (int k = 0; k < chooserPageSize + 2; ++k) WriteJpeg("p" + std::to_string(10 + k) + ".jpg", 40, 30);
    ASSERT_TRUE(app_.Tap("ChoosePhoto"));
    EXPECT_EQ(Chooser().PageCount(), 2);
    EXPECT_EQ(app_.Find("PageNumber")->GetComponent<Platform::TextLabel>()->text, u"1 / 2");
    ASSERT_TRUE(app_.Tap("NextPage"));
    // Page() counts from 0 while the label counts from 1: the first page is 0 here and "1 / 2" on
    // screen.
    EXPECT_EQ(Chooser().Page(), 1);
    EXPECT_TRUE(app_.Find("Tile1")->ActiveSelf());
    EXPECT_FALSE(app_.Find("Tile2")->ActiveSelf());
    ASSERT_TRUE(app_.Tap("NextPage"));  // no third page
    EXPECT_EQ(Chooser().Page(), 1);
    // A positive wheel step goes back a page and a negative one forward; the frame that follows
    // lets the chooser react to it.
    app_.GetWorld().GetInput().Wheel(1);
    app_.RunFrames(1);
    EXPECT_EQ(Chooser().Page(), 0);
    app_.GetWorld().GetInput().Wheel(-1);
    app_.RunFrames(1);
    EXPECT_EQ(Chooser().Page(), 1);
    ASSERT_TRUE(app_.Tap("Tile1"));
    // The photos are all 40 x 30, so this shows that a tile on the second page can be picked, not
    // which file it was.
    ASSERT_NE(PhotoTexture(), nullptr);
    EXPECT_EQ(PhotoTexture()->Width(), 40);
    ASSERT_TRUE(app_.Tap("ChoosePhoto"));  // opens again where it was
    EXPECT_EQ(Chooser().Page(), 1);
    ASSERT_TRUE(app_.Tap("Close"));
    EXPECT_FALSE(app_.Find("PhotoChooser")->ActiveInHierarchy());
}

TEST_F(PhotoSources, ADroppedFileGivesOneNotificationOrAClearMessage) {
    int notified = 0;
    Platform::ImageOrientation orientation{};
    // One named handler, because both additions and the later removal must refer to the same one.
    const LettrixScreens::PhotoPicker::ImageLoaded counter = [&](const std::string&, Platform::PixelImage,
                                                                 Platform::ImageOrientation o) {
        ++notified;
        orientation = o;
    };
    Picker().AddImageLoaded(counter);
    Picker().AddImageLoaded(counter);  // the same handler once only

    // Orientation tag 6 must reach the handler as Right while the texture keeps the stored 300 x
    // 500: the turn travels beside the pixels and is not applied to them.
    TestPhotos::Write(folder_ / "tagged.jpg", TestPhotos::WithOrientation(TestPhotos::Jpeg(300, 500), 6, false));
    TestPhotos::Write(folder_ / "shot.png", TestPhotos::Png(200, 120));
    TestPhotos::WriteText(folder_ / "letter.jpg", "Дорогой друг!");
    // The header claims 40000 x 30000 over the data of a 64 x 64 picture, so the size refusal can
    // be tested with a small file.
    TestPhotos::Write(folder_ / "giant.jpg", TestPhotos::ClaimingJpegSize(TestPhotos::Jpeg(64, 64), 40000, 30000));
    TestPhotos::Write(folder_ / "cut.png", TestPhotos::Damaged(TestPhotos::Png(300, 300)));
    struct Case {
        const char* file;
        std::u16string message;  // empty: taken
        // The texture's size after the case, not the file's own: a refused file repeats the size
        // of the photo before it.
        int width, height;
        Platform::ImageOrientation orientation;
    };
    // The order matters. tagged.jpg comes first so that the four refused files have a 300 x 500
    // photo to leave in place, and shot.png comes last to show that a good file is still taken
    // after them and that the orientation goes from Right back to Up.
    const Case cases[] = {
        {"tagged.jpg", u"", 300, 500, Platform::ImageOrientation::Right},
        {"letter.jpg", u"Это не изображение: нужен файл JPEG или PNG", 300, 500, {}},
        {"giant.jpg", u"Изображение слишком большое", 300, 500, {}},
        {"cut.png", u"Файл изображения повреждён", 300, 500, {}},
        {"missing.png", u"Не удалось открыть файл", 300, 500, {}},
        {"shot.png", u"", 200, 120, Platform::ImageOrientation::Up},
    };
    int expectedNotices = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Compared by address below, so a refused file must leave the very same texture, not
        // merely one of equal size.
        const Platform::Texture* before = PhotoTexture();
        app_.DropFile(folder_ / c.file);
        app_.RunFrames(1);
        EXPECT_EQ(Message(), c.message);
        if (c.message.empty()) {
            ++expectedNotices;
            EXPECT_EQ(orientation, c.orientation);
        } else {
            EXPECT_EQ(PhotoTexture(), before);  // the editor as it was
            EXPECT_EQ(client_->messages.back(), c.message);
        }
        // Checked for refused files too: the count is 1 after tagged.jpg, stays 1 through the four
        // refusals and becomes 2 after shot.png. If the second AddImageLoaded had counted, the
        // first file would already give 2.
        EXPECT_EQ(notified, expectedNotices);
        ASSERT_NE(PhotoTexture(), nullptr);
        EXPECT_EQ(PhotoTexture()->Width(), c.width);
        EXPECT_EQ(PhotoTexture()->Height(), c.height);
    }
    // Several files let go at once: the first that is a picture is taken, once.
    TestPhotos::Write(folder_ / "second.png", TestPhotos::Png(150, 100));
    app_.DropFile(folder_ / "letter.jpg");
    app_.DropFile(folder_ / "second.png");
    app_.DropFile(folder_ / "tagged.jpg");
    // A single frame for the three drops makes them one batch. The text file is passed over,
    // second.png is taken and tagged.jpg is left, so the width is 150 and the count goes from 2 to
    // 3.
    app_.RunFrames(1);
    EXPECT_EQ(notified, expectedNotices + 1);
    EXPECT_EQ(PhotoTexture()->Width(), 150);
    // The handler holds references to this test's local variables, so it must not be called after
    // they are gone.
    Picker().RemoveImageLoaded(counter);
    app_.DropFile(folder_ / "tagged.jpg");
    app_.RunFrames(1);
    EXPECT_EQ(notified, expectedNotices + 1);  // unsubscribed
}

TEST_F(PhotoSources, TheEditorTakesPhotosOnlyWhileItIsActive) {
    const std::filesystem::path photo = WriteJpeg("a.jpg", 640, 480);
    // The one subscriber is the editor itself, as this test adds none.
    EXPECT_EQ(Picker().SubscriberCount(), 1u);
    app_.Find(LettrixScreens::avatarEditorScreen)->SetActive(false);
    EXPECT_EQ(Picker().SubscriberCount(), 0u);
    app_.DropFile(photo);
    // The frame gives the drop its chance to be handled, so the null texture below means that
    // nobody took the photo.
    app_.RunFrames(1);
    EXPECT_EQ(PhotoTexture(), nullptr);
    // Activating must subscribe the editor again, or the second drop would also leave the texture
    // null.
    app_.Find(LettrixScreens::avatarEditorScreen)->SetActive(true);
    app_.DropFile(photo);
    app_.RunFrames(1);
    ASSERT_NE(PhotoTexture(), nullptr);
    EXPECT_EQ(PhotoTexture()->Width(), 640);
}

}  // namespace
}  // namespace AvatarTests
