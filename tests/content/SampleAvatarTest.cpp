// The sample-avatar builder through the pointer: the random figure never has the last face,
// left and right wrap in every layer, and each save uploads the figure as it looked then.
#include "AvatarEditorHarness.h"

#include "content/screens/SampleAvatar.h"

#include "platform/ImageCodecs.h"

#include <set>

namespace AvatarTests {
namespace {

using LettrixScreens::SampleAvatar;

// Works the figure builder through its buttons and compares its public state, the screen and the
// uploaded pictures. The fixture opens the builder's screen, and Builder() looks the component up
// there so that tests can read or preset its indices and choices directly. A button changes a
// layer's index and the sprite shown for it, and Save sends the current figure to the client as a
// JPEG. Screen captures must be taken before the next change, since the figure on screen is the
// reference for each upload.
class SampleBuilder : public EditorTest {
protected:
    SampleBuilder() : EditorTest(LettrixScreens::sampleAvatarScreen) {}
    SampleAvatar& Builder() { return *app_.Find("SampleAvatarScreen")->GetComponent<SampleAvatar>(); }
};

TEST_F(SampleBuilder, TheScreenHasOurPicturesInEveryLayer) {
    // The other tests lean on these minimums: resize(3) must shrink the faces rather than add
    // empty ones, and the wrap steps need an index between the first and the last.
    EXPECT_GE(Builder().body.size(), 3u);
    EXPECT_GE(Builder().face.size(), 3u);
    EXPECT_GE(Builder().hair.size(), 3u);
    EXPECT_GE(Builder().clothes.size(), 3u);
    EXPECT_GE(Builder().background.size(), 3u);
    for (const Platform::SpriteRenderer* layer : {Builder().cbody, Builder().cface, Builder().chair, Builder().ckit}) {
        ASSERT_TRUE(layer->sprite.has_value());
        EXPECT_EQ(layer->sprite->texture->Width(), 256);
    }
}

TEST_F(SampleBuilder, ARandomFigureNeverGetsTheLastFace) {
    SampleAvatar& builder = Builder();
    builder.face.resize(3);  // as with three faces
    std::set<int> faces, bodies, colours;
    for (int k = 0; k < 150; ++k) {
        // The button is tapped for k = 0, 50 and 100; the other draws call the method directly.
        if (k % 50 == 0) {
            ASSERT_TRUE(app_.Tap("Randomize"));
        } else {
            builder.RandomizeCharacter();
        }
        faces.insert(builder.faceI);
        bodies.insert(builder.bodyI);
        const auto at = std::find(builder.background.begin(), builder.background.end(), builder.backColor);
        ASSERT_NE(at, builder.background.end());
        // find returns the first match, so two equal background colours would share an index and
        // the size check at the end would fail.
        colours.insert(static_cast<int>(at - builder.background.begin()));
        EXPECT_EQ(builder.camAvatar->backgroundColor, builder.backColor);
        EXPECT_EQ(builder.mainCamera->backgroundColor, builder.backColor);
    }
    // With three faces the last index is 2, so just 0 and 1 may turn up, and both must.
    EXPECT_EQ(faces, (std::set<int>{0, 1}));
    EXPECT_EQ(bodies.size(), builder.body.size());
    EXPECT_EQ(colours.size(), builder.background.size());
}

TEST_F(SampleBuilder, LeftAndRightWrapInEveryLayer) {
    SampleAvatar& builder = Builder();
    struct Layer {
        const char* name;
        // Pointers to members let one loop check four layers that differ only in which fields they
        // use.
        std::int32_t SampleAvatar::*index;
        std::vector<Platform::Sprite> SampleAvatar::*choices;
        Platform::SpriteRenderer* SampleAvatar::*shown;
    };
    const Layer layers[] = {{"Body", &SampleAvatar::bodyI, &SampleAvatar::body, &SampleAvatar::cbody},
                            {"Face", &SampleAvatar::faceI, &SampleAvatar::face, &SampleAvatar::cface},
                            {"Hair", &SampleAvatar::hairI, &SampleAvatar::hair, &SampleAvatar::chair},
                            {"Clothes", &SampleAvatar::clothesI, &SampleAvatar::clothes, &SampleAvatar::ckit}};
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        const int last = static_cast<int>((builder.*layer.choices).size()) - 1;
        const Platform::Color colour = builder.backColor;
        struct Step {
            int from;
            const char* button;
            int to;
        };
        // With three choices last is 2, and the steps are 1 to 2, 2 to 0, 0 to 2 and 1 to 0: one
        // plain move and one wrap in each direction.
        const Step steps[] = {{last - 1, "Right", last}, {last, "Right", 0}, {0, "Left", last}, {1, "Left", 0}};
        for (const Step& step : steps) {
            // Written straight into the field, so each step starts from a known index whatever the
            // step before left.
            builder.*layer.index = step.from;
            ASSERT_TRUE(app_.Tap(std::string(layer.name) + step.button));
            EXPECT_EQ(builder.*layer.index, step.to);
            // Checks the picture as well as the index, since a button could move the index and
            // leave the old sprite showing.
            EXPECT_EQ((builder.*layer.shown)->sprite->texture,
                      (builder.*layer.choices)[static_cast<std::size_t>(step.to)].texture);
        }
        EXPECT_EQ(builder.backColor, colour);  // the background stays
    }
}

TEST_F(SampleBuilder, EachSaveUploadsTheFigureAsItLookedThen) {
    app_.RunFrames(1);
    const Platform::PixelImage first = WindowOnScreen("Figure", 4);
    ASSERT_TRUE(app_.Tap("Save"));
    ASSERT_TRUE(app_.Tap("HairRight"));
    ASSERT_TRUE(app_.Tap("ClothesRight"));
    // Draws the new hair and clothes before the capture; without it the reference could still show
    // the first figure.
    app_.RunFrames(1);
    const Platform::PixelImage second = WindowOnScreen("Figure", 4);
    ASSERT_TRUE(app_.Tap("Save"));
    ASSERT_EQ(client_->uploads.size(), 2u);
    const Platform::PixelImage sentFirst = Platform::DecodeJpeg(client_->uploads[0]).value();
    const Platform::PixelImage sentSecond = Platform::DecodeJpeg(client_->uploads[1]).value();
    ASSERT_EQ(sentFirst.width, 256);
    ASSERT_EQ(sentFirst.height, 256);
    // The figure spans 4 units, as the window of the photo editor spans 5.
    EXPECT_LT(MeanDifference(sentFirst, first), 8.0);
    EXPECT_LT(MeanDifference(sentSecond, second), 8.0);
    // The two uploads must differ, or the second save could have sent the first figure again.
    EXPECT_GT(MeanDifference(sentFirst, sentSecond), 3.0);
    ASSERT_NE(LettrixGame::Lettrix::userAvatar, nullptr);
    EXPECT_EQ(LettrixGame::Lettrix::userAvatar->width, 256);
    ASSERT_TRUE(Builder().resultImage->sprite.has_value());
    // The preview must use the saved avatar's own texture, not a copy of it.
    EXPECT_EQ(Builder().resultImage->sprite->texture, Builder().playerAvatar);
}

}  // namespace
}  // namespace AvatarTests
