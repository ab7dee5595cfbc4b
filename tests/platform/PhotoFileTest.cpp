// Photos as the picture editors read them: the kinds, the refusals, the scaled decoding of a
// big JPEG, the orientation tag, and the folders the chooser shows.
#include "TemporaryFolder.h"
#include "TestPhotos.h"

#include "platform/PhotoFile.h"
#include "platform/PictureFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using Platform::ImageOrientation;
using Platform::PhotoError;

// Runs good, foreign, cut and oversized data through one table. A refused photo must come back
// with its own error, an empty picture and a text to show for it.
TEST(PhotoFile, ReadsJpegAndPngAndRefusesWhatIsNoGoodPicture) {
    const std::vector<std::uint8_t> jpeg = TestPhotos::Jpeg(320, 200);
    const std::vector<std::uint8_t> png = TestPhotos::Png(120, 90);
    const std::string text = "Это просто текст, а не картинка";
    const std::vector<std::uint8_t> notes(text.begin(), text.end());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        PhotoError error;
        int width, height;
    };
    // The claiming cases change the size in the header of a small real file, so the refusal has to
    // rest on the stated size. 9000 x 100 is only 900,000 pixels, fewer than the 12 million of a
    // JPEG accepted in the next test, so there the long side decides.
    const Case cases[] = {
        {"a non-square JPEG", jpeg, PhotoError::None, 320, 200},
        {"a PNG", png, PhotoError::None, 120, 90},
        {"text", notes, PhotoError::NotAPicture, 0, 0},
        {"nothing", {}, PhotoError::NotAPicture, 0, 0},
        {"a damaged JPEG", TestPhotos::Damaged(jpeg), PhotoError::Damaged, 0, 0},
        {"a JPEG cut inside its header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 40),
         PhotoError::Damaged, 0, 0},
        {"a damaged PNG", TestPhotos::Damaged(png), PhotoError::Damaged, 0, 0},
        {"a JPEG claiming 30000 x 30000", TestPhotos::ClaimingJpegSize(jpeg, 30000, 30000), PhotoError::TooLarge, 0, 0},
        {"a JPEG claiming 12000 x 12000 (too many pixels)", TestPhotos::ClaimingJpegSize(jpeg, 12000, 12000),
         PhotoError::TooLarge, 0, 0},
        {"a PNG claiming 4 billion pixels a side", TestPhotos::ClaimingPngSize(png, 0xFFFFFFF0u, 0xFFFFFFF0u),
         PhotoError::TooLarge, 0, 0},
        {"a PNG claiming 9000 x 100", TestPhotos::ClaimingPngSize(png, 9000, 100), PhotoError::TooLarge, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ReadPhoto reports trouble in the result's error field, which lets good and bad input
        // share these checks.
        const Platform::PhotoRead read = Platform::ReadPhoto(c.bytes);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.picture.width, c.width);
        EXPECT_EQ(read.picture.height, c.height);
        if (c.error != PhotoError::None) {
            EXPECT_FALSE(Platform::PhotoErrorText(c.error).empty());
        }
    }
}

TEST(PhotoFile, ABigJpegIsDecodedAtTheSmallestScaleThatKeepsTheWantedShorterSide) {
    const std::vector<std::uint8_t> jpeg = TestPhotos::Jpeg(4000, 3000);
    // atLeast is the wanted length of the shorter side. 0 asks for the full size, and a wish of
    // 5000, beyond the photo's 3000, also gives the full size, since the picture is not enlarged.
    struct Case {
        int atLeast, width, height;
    };
    // TurboJPEG scales by eighths: 3/8 of 3000 is 1125, the last not below 1024; 1/8 gives 375.
    const Case cases[] = {{0, 4000, 3000}, {1024, 1500, 1125}, {3000, 4000, 3000}, {5000, 4000, 3000}, {300, 500, 375}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atLeast);
        const Platform::PhotoRead read = Platform::ReadPhoto(jpeg, c.atLeast);
        ASSERT_EQ(read.error, PhotoError::None);
        // The size in the file is reported unscaled, whatever scale was used for decoding.
        EXPECT_EQ(read.fileWidth, 4000);
        EXPECT_EQ(read.picture.width, c.width);
        EXPECT_EQ(read.picture.height, c.height);
    }
    // The scaled picture is the photo, smaller: the top-right quarter is still orange.
    const Platform::PhotoRead small = Platform::ReadPhoto(jpeg, 1024);
    // Samples 20 pixels in from the top-right corner, at (1480, 20) of the 1500 x 1125 picture.
    // Strong red with little blue is enough to recognise orange after lossy coding.
    const Platform::Color corner = small.picture.At(small.picture.width - 20, 20);
    EXPECT_GT(corner.r, 200);
    EXPECT_LT(corner.b, 80);
}

TEST(PhotoFile, TheOrientationTagIsReadInBothByteOrders) {
    const std::vector<std::uint8_t> jpeg = TestPhotos::Jpeg(64, 48);
    EXPECT_EQ(Platform::ReadPhoto(jpeg).orientation, ImageOrientation::Up);
    // Indexed by the tag's value minus one, as the values run from 1 to 8.
    const ImageOrientation expected[8] = {ImageOrientation::Up,
                                          ImageOrientation::UpMirrored,
                                          ImageOrientation::Down,
                                          ImageOrientation::DownMirrored,
                                          ImageOrientation::LeftMirrored,
                                          ImageOrientation::Right,
                                          ImageOrientation::RightMirrored,
                                          ImageOrientation::Left};
    // II marks little-endian and MM big-endian tag data; all eight values are tried in each.
    for (const bool isLittle : {true, false})
        for (int value = 1; value <= 8; ++value) {
            SCOPED_TRACE(std::to_string(value) + (isLittle ? " II" : " MM"));
            const Platform::PhotoRead read = Platform::ReadPhoto(TestPhotos::WithOrientation(jpeg, value, isLittle));
            ASSERT_EQ(read.error, PhotoError::None);
            EXPECT_EQ(read.orientation, expected[value - 1]);
            // Values 5 to 8 stand for quarter turns, which would make the width 48 if they were
            // applied here.
            EXPECT_EQ(read.picture.width, 64);  // the tag is handed over, never applied
        }
    // A value outside 1..8 counts as none.
    EXPECT_EQ(Platform::ReadPhoto(TestPhotos::WithOrientation(jpeg, 9, true)).orientation, ImageOrientation::Up);
}

TEST(PhotoFile, FilesThatCannotBeReadOrAreTooBigAreRefusedBeforeDecoding) {
    TemporaryFolder folder;
    EXPECT_EQ(Platform::ReadPhotoFile(folder / "missing.jpg").error, PhotoError::Unreadable);
    // A folder can be named like a file but not read as a photo, so it gets the same error as a
    // missing file.
    EXPECT_EQ(Platform::ReadPhotoFile(folder.Path()).error, PhotoError::Unreadable);
    const std::filesystem::path huge = folder / "huge.jpg";
    TestPhotos::Write(huge, TestPhotos::Jpeg(16, 16));
    // Growing the file leaves the valid JPEG at its start untouched, so one byte over the limit is
    // the sole reason for the refusal.
    std::filesystem::resize_file(huge, Platform::maxPhotoFileBytes + 1);
    EXPECT_EQ(Platform::ReadPhotoFile(huge).error, PhotoError::TooLarge);
}

// Sets an environment variable for the length of a scope and puts the former state back at its
// end, so that one test's settings do not leak into the next.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive the object, as the string literals used here
    // do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because that call may invalidate what getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // An empty old_ means the variable did not exist, and it is then removed rather than left
        // set to an empty string.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PictureFolder, ThePicturesFolderComesFromUserDirsElseHome) {
    // Declared before the two ScopedEnv objects and so destroyed after them: the variables are
    // restored before the folder they point to goes away.
    TemporaryFolder home;
    const ScopedEnv homeEnv("HOME", home.Path().string());
    // Names a folder that does not exist yet, so the first check runs without a user-dirs file.
    const ScopedEnv configEnv("XDG_CONFIG_HOME", (home / "config").string());
    EXPECT_EQ(Platform::PicturesFolder(), home.Path());  // no user-dirs file
    std::filesystem::create_directories(home / "config");
    // The reader has to pass over the comment and the desktop entry, and to replace $HOME with the
    // value set for this test.
    TestPhotos::WriteText(home / "config/user-dirs.dirs",
                          "# written by xdg-user-dirs-update\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
    EXPECT_EQ(Platform::PicturesFolder(), home.Path());  // named, but not there
    std::filesystem::create_directories(home / "Изображения");
    EXPECT_EQ(Platform::PicturesFolder(), home / "Изображения");
    // The same folder given as an absolute path, the other form the file may use.
    TestPhotos::WriteText(home / "config/user-dirs.dirs",
                          "XDG_PICTURES_DIR=\"" + (home / "Изображения").string() + "\"\n");
    EXPECT_EQ(Platform::PicturesFolder(), home / "Изображения");
}

TEST(PictureFolder, FoldersComeFirstThenPicturesByNameWithoutHiddenOrOtherFiles) {
    TemporaryFolder folder;
    for (const char* name : {"zebra", "Albums", ".cache"}) std::filesystem::create_directory(folder / name);
    // Every file holds a single "x", so the listing must go by the names and not by the contents.
    for (const char* name : {"b.PNG", "a.jpg", "c.jpeg", "notes.txt", ".hidden.jpg", "song.mp3"})
        TestPhotos::WriteText(folder / name, "x");
    std::vector<std::string> names;
    for (const Platform::FolderEntry& entry : Platform::ListPictureFolder(folder.Path()))
        names.push_back(entry.name + (entry.isFolder ? "/" : ""));
    // The capital extension of b.PNG is accepted and keeps its place between a.jpg and c.jpeg. The
    // dot names, the text file and the song are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Albums/", "zebra/", "a.jpg", "b.PNG", "c.jpeg"}));
    // A folder that is not there lists as empty instead of throwing.
    EXPECT_TRUE(Platform::ListPictureFolder(folder / "gone").empty());
}

}  // namespace
