// The controls around the board: button looks under the pointer, the word list that slides
// and scrolls, the help pages and the camera fitting.
#include "TinyBoard.h"

#include "game/Controls.h"

#include "platform/Camera.h"
#include "platform/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::Turn;

// Fixture for the tests of the running game screen. SetUp starts a tiny two-on-one-device game
// before each test body, so a test begins on a fresh app with a board ready to click and the left
// side to move. The tests act through the pointer and named objects, run some frames so that
// slides and looks settle, then read object state. The camera tests further down use plain TEST
// because they need other screen sizes or no game at all.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { StartTinyGame(app_, GameMode::TwoOnOneDevice); }

    // The panel slides along its local y: 0 is closed, and the further it opens the more negative
    // the value gets.
    float ListY() { return app_.Find("WordsList")->transform.localPosition.y; }
    Platform::GameObject& ListCamera() { return *app_.Find("WordsListCamera"); }

    // Must stay declared before driver_: members are built in declaration order, and the driver is
    // constructed from this app.
    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
    GameDriver driver_{app_};
};

TEST_F(Controls, AButtonLooksPressedOnlyWhileThePointerIsOnIt) {
    ASSERT_TRUE(driver_.ClickCell({2, 3}));  // a chosen cell, which Cancel would clear
    app_.RunFrames(8);
    ASSERT_TRUE(app_.Tap("CloseLetterBoard"));
    app_.RunFrames(8);
    Platform::GameObject& cancel = *app_.Find("Cancel");
    // The centre is taken once, before the press, so later moves return to exactly the same point.
    const Platform::Vector2 on = *driver_.CentreOf(cancel);
    const Platform::Vector2 off{on.x, on.y - 150};
    app_.PointerDown(on);
    app_.RunFrames(1);
    // Child 1 is the pressed look and child 0 the normal one. The checks below show them swapping
    // as the pointer leaves and comes back while still held down.
    EXPECT_TRUE(cancel.Child(1)->ActiveSelf());
    app_.PointerMove(off);
    app_.RunFrames(1);
    EXPECT_TRUE(cancel.Child(0)->ActiveSelf());
    EXPECT_FALSE(cancel.Child(1)->ActiveSelf());
    app_.PointerMove(on);
    app_.RunFrames(1);
    EXPECT_TRUE(cancel.Child(1)->ActiveSelf());
    // The pointer leaves again before it is released, because a click counts only when the release
    // is on the button. Had Cancel fired, the chosen cell x would be -1 instead of 2.
    app_.PointerMove(off);
    app_.RunFrames(1);
    app_.PointerUp(off);
    app_.RunFrames(1);
    EXPECT_EQ(driver_.GameScreen().playerSqr.x, 2);  // released elsewhere: nothing happened
    ASSERT_TRUE(app_.Tap("Cancel"));
    EXPECT_EQ(driver_.GameScreen().playerSqr.x, -1);
}

TEST_F(Controls, TheWordListOpensAsFarAsItsWordsNeed) {
    ASSERT_TRUE(app_.Tap("OpenWordsList"));
    // Ten frames give the slide time to end; a position read earlier would be somewhere on the
    // way.
    app_.RunFrames(10);
    EXPECT_FLOAT_EQ(ListY(), -3.25f);  // an empty list
    EXPECT_TRUE(ListCamera().ActiveSelf());
    EXPECT_TRUE(app_.Find("CloseWordsList")->ActiveSelf());
    ASSERT_TRUE(app_.Tap("CloseWordsList"));
    app_.RunFrames(10);
    EXPECT_FLOAT_EQ(ListY(), 0);
    EXPECT_FALSE(ListCamera().ActiveSelf());

    // One played word makes the panel open further, from -3.25 to -4.0, which shows that the
    // distance is worked out again from the words on each opening.
    driver_.PlayMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(driver_.Label("PlayerWords"), u"ом\n");
    ASSERT_TRUE(app_.Tap("OpenWordsList"));
    app_.RunFrames(10);
    EXPECT_FLOAT_EQ(ListY(), -4.0f);
    // The list's own camera draws the played word into the panel's picture.
    const auto* view = app_.Find("ListView")->GetComponent<Platform::SpriteRenderer>();
    // Reads back what was really rendered, so the check fails if the list camera is off or draws
    // to another texture, even when the label text is right.
    const auto pixels = app_.App().GetRenderer().ReadPixels(*view->sprite->texture);
    ASSERT_TRUE(pixels.has_value());
    // Counts dark pixels (red below 120) in the left half only, where the left side's word is
    // drawn. The threshold of 50 asks for real letter strokes rather than a few stray pixels.
    int inked = 0;
    for (int y = 0; y < pixels->height; ++y)
        for (int x = 0; x < pixels->width / 2; ++x) inked += pixels->At(x, y).r < 120 ? 1 : 0;
    EXPECT_GT(inked, 50);
}

TEST_F(Controls, ALongListScrollsWithinItsWords) {
    std::u16string twelve;
    for (int k = 0; k < 12; ++k) twelve += u"слово\n";
    // The text is put straight into the label, which spares twelve real moves. The panel and the
    // scroll range follow the label's text, so the game record need not know these words.
    driver_.GameScreen().playerWords->text = twelve;
    ASSERT_TRUE(app_.Tap("OpenWordsList"));
    app_.RunFrames(10);
    EXPECT_NEAR(ListY(), -7.51f, 1e-4);
    auto& scroll = *ListCamera().GetComponent<LettrixGame::WordsListScroll>();
    EXPECT_TRUE(scroll.isScrolling);
    // The height is the scroll range: how far the list camera may travel from startPosition, here
    // 0.78 units.
    EXPECT_NEAR(scroll.height, 0.78f, 1e-5);
    // A drag down the list shows the earlier words: the camera moves up, at most by the range.
    const Platform::Vector2 centre = *driver_.CentreOf(*app_.Find("ListView"));
    // The drag is long enough to overshoot the range, so the exact result of start + 0.78 proves
    // the clamp at that end.
    app_.Drag(centre, {centre.x, centre.y + 200}, 6);
    app_.RunFrames(1);
    EXPECT_FLOAT_EQ(ListCamera().transform.localPosition.y, scroll.startPosition.y + 0.78f);
    // A short drag the other way has to move the camera off the limit at once. If the overshoot of
    // the first drag were remembered, the camera would still sit at start + 0.78 here.
    app_.Drag(centre, {centre.x, centre.y - 30}, 3);
    app_.RunFrames(1);
    EXPECT_LT(ListCamera().transform.localPosition.y, scroll.startPosition.y + 0.78f);
    EXPECT_GE(ListCamera().transform.localPosition.y, scroll.startPosition.y);
    ASSERT_TRUE(app_.Tap("CloseWordsList"));
    app_.RunFrames(10);
    // Closing puts the camera back on its start position exactly, so the next opening does not
    // begin half scrolled.
    EXPECT_EQ(ListCamera().transform.localPosition.y, scroll.startPosition.y);
    EXPECT_FALSE(scroll.isScrolling);
}

TEST_F(Controls, TheHelpPagesTurnAndWrapAround) {
    ASSERT_TRUE(app_.Tap("HelpButton"));
    app_.RunFrames(2);
    auto& help = *app_.Find("Help")->GetComponent<LettrixGame::GameHelpScript>();
    // With three pages or more, the previous, current and next page are different ones, so a
    // mix-up between them shows.
    ASSERT_GE(help.pages.size(), 3u);
    EXPECT_EQ(help.currPage->text, help.pages[0]);
    ASSERT_TRUE(app_.Tap("NextPageButton"));
    EXPECT_EQ(help.currPage->text, help.pages[1]);
    EXPECT_EQ(help.prevPage->text, help.pages[0]);
    ASSERT_TRUE(app_.Tap("PrevPageButton"));
    // The first tap goes from page 1 back to 0, the second from 0 round to the last page. The next
    // tap forward then wraps from the last page to index 0.
    ASSERT_TRUE(app_.Tap("PrevPageButton"));
    EXPECT_EQ(help.currPage->text, help.pages.back());
    ASSERT_TRUE(app_.Tap("NextPageButton"));
    EXPECT_EQ(help.i, 0);
    ASSERT_TRUE(app_.Tap("CloseHelp"));
    EXPECT_FALSE(app_.Find("Help")->ActiveSelf());
}

TEST(CameraScaler, FitsTheViewToTheScreensShape) {
    struct Case {
        float aspect, halfHeight, y;
    };
    // The fit does not grow steadily with the aspect: 1.6 and 1.7 keep a half height of 5.0, while
    // 1.5 and 1.78 both give 5.45. The camera is moved off y = 0 only in the rows from 2.0 up, so
    // a change to one band should be checked against its neighbours.
    const std::vector<Case> cases = {{1.6f, 5.0f, 0},      {2.17f, 6.42f, 1.63f}, {2.03f, 6.42f, 1.63f},
                                     {2.0f, 6.17f, 1.87f}, {1.78f, 5.45f, 0},     {1.5f, 5.45f, 0},
                                     {1.33f, 5.45f, 0},    {1.7f, 5.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        // Fit works on just the camera and the owner it is given, so no app or world is needed. A
        // new pair for each row keeps one result from leaking into the next.
        Platform::GameObject owner("Main Camera");
        Platform::Camera& camera = owner.AddComponent<Platform::Camera>();
        camera.halfHeight = 5.0f;
        LettrixGame::CameraScaler::Fit(camera, owner, c.aspect);
        EXPECT_FLOAT_EQ(camera.halfHeight, c.halfHeight);
        EXPECT_FLOAT_EQ(owner.transform.localPosition.y, c.y);
    }
}

TEST(CameraScaler, KeepsTheWholeBoardInViewAtAnyWindowShape) {
    // Tall, wide and square windows, among them shapes beyond those in the table above.
    for (const Platform::Vector2 size :
         {Platform::Vector2{540, 960}, {1080, 2340}, {960, 540}, {400, 400}, {360, 1000}}) {
        SCOPED_TRACE(size.x / size.y);
        Platform::AppOptions options = SmallHeadless();
        options.width = static_cast<int>(size.x);
        options.height = static_cast<int>(size.y);
        Platform::HeadlessApp app(Platform::FakeClock{}, 7, options);
        // The world is told the size before the game starts, so the camera is fitted to this shape
        // when the screen comes up.
        app.GetWorld().SetScreenSize(size);
        StartTinyGame(app, GameMode::TwoOnOneDevice);
        GameDriver driver(app);
        // The four corners of the 5 by 5 board are its outermost cells, so when their centres are
        // in view the centres of the cells between them are too.
        for (const Cell corner : {Cell{0, 0}, Cell{4, 4}, Cell{0, 4}, Cell{4, 0}}) {
            const auto centre = driver.CentreOf(*driver.Field().squares(corner.x, corner.y));
            ASSERT_TRUE(centre.has_value());
            EXPECT_GT(centre->x, 0);
            EXPECT_LT(centre->x, size.x);
            EXPECT_GT(centre->y, 0);
            EXPECT_LT(centre->y, size.y);
        }
        EXPECT_TRUE(driver.CentreOf(*app.Find("OK")).has_value());
    }
}

}  // namespace
}  // namespace GameTests
