// The cross-promotion and the house ads as a player sees them, fed by a real lettrix-server:
// the menu with the coin and the banner, the cross-links panel in both forms, its no-connection
// state, the push panel and an interstitial. With LETTRIX_SCREENSHOT_DIR set the pictures are
// taken at the default window size and saved there (docs/ keeps a copy).
#include "tests/promo/PromoServer.h"

#include "ads/AdMobWrapper.h"

#include "promo/Coin.h"
#include "promo/CrossLinks.h"

#include "platform/SpriteRenderer.h"

#include "platform/Shapes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using namespace PromoTests;

// A rounded square of one colour with a white ring: an app's icon.
std::string IconPicture(Platform::Color color) {
    // The icon is 128 pixels square and the ring is made 72 wide, so an offset of (128 - 72) / 2 =
    // 28 on both axes centres it.
    Platform::PixelImage icon = Platform::RoundedRectImage(128, 128, 26, color);
    const Platform::PixelImage ring = Platform::RingImage(72, 12, Platform::Color::Hex(0xFFFFFF));
    for (int y = 0; y < ring.height; ++y) {
        for (int x = 0; x < ring.width; ++x) {
            // Ring pixels with an alpha of 128 or less are skipped, which leaves the icon's own
            // colour inside the hole and around the ring.
            if (ring.At(x, y).a > 128) icon.Set(x + 28, y + 28, ring.At(x, y));
        }
    }
    const auto png = Platform::EncodePng(icon);
    return std::string(png->begin(), png->end());
}

// Diagonal bands in two colours. The sum x + y is cut into steps of 18, and the even steps are
// repainted: at (10, 5) 15 / 18 = 0, so the pixel turns 0x6A994E, while at (10, 10) 20 / 18 = 1
// and it keeps the fill colour 0x2A9D8F.
std::string StripPicture(int width, int height) {
    Platform::PixelImage strip(width, height, Platform::Color::Hex(0x2A9D8F));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((x + y) / 18 % 2 == 0) strip.Set(x, y, Platform::Color::Hex(0x6A994E));
        }
    }
    const auto png = Platform::EncodePng(strip);
    return std::string(png->begin(), png->end());
}

Item App(const std::string& name, const std::string& bundle, const std::string& promo, const std::string& icon) {
    return {{"AppName", name},
            {"BundleName", bundle},
            {"PromoText", promo},
            {"ButtonText", "Открыть"},
            {"ButtonURL", "https://games.test/" + bundle},
            {"ImageURL", "{web}/promo/img/" + icon}};
}

// Everything the server has below promo/, feeds and pictures in one map. The five cross-links
// matter to the tests: both wait for five icons, and the landscape one expects them split 2 + 3.
// The picture bytes pass through the same "{web}" replacement as the feeds when PromoServer writes
// them.
std::map<std::string, std::string> Files(bool withPush) {
    std::map<std::string, std::string> files = {
        {"crosslinks.xml",
         FeedFile("CrossLinks", {App("Слова", "com.maker.words", "Составляйте слова быстрее соперника", "teal.png"),
                                 App("Числа", "com.maker.numbers", "Головоломка на сложение", "coral.png"),
                                 App("Пазл", "com.maker.puzzle", "Соберите картинку из кусочков", "gold.png"),
                                 App("Шашки", "com.maker.draughts", "Русские шашки с друзьями", "green.png"),
                                 App("Кроссворд", "com.maker.crossword", "Новый кроссворд каждый день", "ink.png")})},
        {"banner.xml", FeedFile("Banners", {{{"ButtonURL", "https://games.test/banner"},
                                             {"ImageURL", "{web}/promo/img/strip.png"},
                                             {"BundleName", "com.maker.numbers"}}})},
        {"houseads.xml",
         FeedFile("HouseAds", {{{"Format", "Banner"},
                                {"AppName", "Числа"},
                                {"Text", "Головоломка на сложение"},
                                {"ButtonURL", "https://games.test/numbers"},
                                {"ImageURL", "{web}/promo/img/coral.png"},
                                {"BundleName", "com.maker.numbers"}},
                               {{"Format", "Interstitial"},
                                {"AppName", "Пазл"},
                                {"Text", "Соберите картинку из кусочков: сто картинок и три уровня сложности."},
                                {"ButtonURL", "https://games.test/puzzle"},
                                {"ImageURL", "{web}/promo/img/gold.png"},
                                {"BundleName", "com.maker.puzzle"}}})},
        {"img/teal.png", IconPicture(Platform::Color::Hex(0x2A9D8F))},
        {"img/coral.png", IconPicture(Platform::Color::Hex(0xE76F51))},
        {"img/gold.png", IconPicture(Platform::Color::Hex(0xE9C46A))},
        {"img/green.png", IconPicture(Platform::Color::Hex(0x6A994E))},
        {"img/ink.png", IconPicture(Platform::Color::Hex(0x2B2D42))},
        {"img/strip.png", StripPicture(320, 50)},
    };
    // Only the push test asks for a campaign; the other one photographs the menu and the panels
    // with no push.xml on the server.
    if (withPush)
        files["push.xml"] = FeedFile("PushCampaigns", {{{"AppName", "Шашки"},
                                                        {"PromoText", "Русские шашки: играйте с друзьями по сети"},
                                                        {"ButtonText", "Играть"},
                                                        {"ButtonURL", "https://games.test/draughts"},
                                                        {"ImageURL", "{web}/promo/img/green.png"},
                                                        {"Id", "draughts1"},
                                                        {"ShowCount", "3"}}});
    return files;
}

// The ad wrapper and the promo module keep their state in statics that outlive a test, so the
// fixture clears them around each one. gtest builds a new fixture object for every test, so the
// folder and the environment variable are read afresh too. A null `dir` means a plain run: small
// pictures that are checked but not saved.
class PromoScreens : public ::testing::Test {
protected:
    const char* dir = std::getenv("LETTRIX_SCREENSHOT_DIR");
    std::filesystem::path dataDir = ClientTests::FreshDataDir("promo-shots");
    void SetUp() override { AdMobWrapper::AdMobWrapper::Reset(); }
    // The app and the server are locals of the test body, so both are gone by now, even after a
    // failed ASSERT; only then are the statics reset and the app's data folder deleted.
    void TearDown() override {
        AdMobWrapper::AdMobWrapper::Reset();
        Crosspromo::Main::Reset();
        std::filesystem::remove_all(dataDir);
    }
    // A plain run draws small, the landscape window turned on its side.
    int Width(bool landscape) const { return dir == nullptr ? (landscape ? 320 : 0) : landscape ? 960 : 540; }
    // Goes with Width: landscape is 320 x 180 in a plain run and 960 x 540 when pictures are
    // saved, portrait is 540 x 960 when saved. The 0 x 0 of a plain portrait run equals PromoApp's
    // default arguments and leaves the size to the harness.
    int Height(bool landscape) const { return dir == nullptr ? (landscape ? 180 : 0) : landscape ? 540 : 960; }
    // Takes the picture in a plain run as well, so the drawing is exercised even when nothing is
    // saved.
    void Shot(PromoApp& app, const std::string& name) {
        app.App().RunFor(0.4s);  // windows fade in
        const Platform::PixelImage image = app.App().Screenshot();
        // Compares the middle with a pixel near a corner: a picture of one flat colour fails here,
        // and `name` tells which shot it was.
        EXPECT_NE(image.At(image.width / 2, image.height / 2), image.At(2, image.height - 2)) << name;
        if (dir != nullptr) {
            EXPECT_TRUE(app.App().SaveScreenshot(std::filesystem::path(dir) / (name + ".png")));
        }
    }
    // True once at least `count` entries below the container have their icon. The container is
    // looked up anew on each call, so this can be polled before the panel exists: a missing one
    // counts as 0 icons, which fails for 5 but satisfies a count of 0.
    static bool IconsIn(PromoApp& app, std::string_view container, std::size_t count) {
        std::size_t shown = 0;
        if (Platform::GameObject* holder = app.App().Find(container))
            holder->ForEachInSubtree([&](Platform::GameObject& object) {
                // Objects without a CrossLinksAppPanel are passed over, so other pictures in the
                // subtree do not add to the count.
                if (auto* entry = object.GetComponent<Crosspromo::CrossLinksAppPanel>())
                    shown += entry->AppIcon->sprite.has_value() ? 1 : 0;
            });
        return shown >= count;
    }
};

// One app goes through all the states in turn. The panel states are reached by changing the static
// ServerURL while the panel is closed and tapping the coin again; the real address must be back
// before the interstitial part.
TEST_F(PromoScreens, TheMenuThePanelAndTheInterstitial) {
    PromoServer server(Files(false));
    PromoApp app(server, dataDir, Width(false), Height(false));
    app.Harness().StartFromSplash();
    ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("HouseBanner"); }));
    // The message about the missing game server comes with each try to connect: between two.
    app.App().RunFor(4s);
    // Steps single frames so that the shot follows right after the message disappears. After 900
    // frames the loop simply ends, and the picture is taken with whatever is showing.
    for (int frame = 0; frame < 900 && app.Harness().IsShowing("Message"); ++frame) app.App().RunFrames(1);
    Shot(app, "promo-menu");

    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    // The icons and the banner's label are waited for together, as the banner comes from a feed of
    // its own and may be ready before or after the list.
    ASSERT_TRUE(app.RunUntil([&] {
        return IconsIn(app, "CrossLinksVertical/Apps", 5) &&
               app.Harness().IsShowing("CrossLinksVertical/BannerApps/AdsLabel");
    }));
    app.App().RunFrames(3);
    Shot(app, "promo-crosslinks");
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/Close"));
    // The coin is tapped again below, so the closing panel first gets a second of frames.
    app.App().RunFor(1s);

    // A server that takes the connection and never answers: the list is loading.
    const std::string serverUrl = Crosspromo::Main::ServerURL;
    // The address is zeroed, so its port is 0 and bind lets the system choose a free one;
    // getsockname then reads back which.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // There is never an accept: the system completes the handshake from the listen queue by
    // itself, so the app's connection succeeds and then waits for a reply that does not come.
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is in network byte order in the structure, hence ntohs before it is printed into
    // the address.
    Crosspromo::Main::ServerURL = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    // A fixed short run instead of RunUntil, because the state looked for is the one that lasts
    // while no reply arrives.
    app.App().RunFor(0.3s);
    EXPECT_TRUE(app.Harness().IsShowing("CrossLinksVertical/LoadingAnimation"));
    Shot(app, "promo-loading");
    // The panel is closed before the listening socket is, as closing the socket breaks the pending
    // connection and would end the loading state.
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/Close"));
    ::close(silent);
    app.App().RunFor(1s);

    // Port 1 on loopback normally has no listener, so the connection is refused at once instead of
    // hanging as above.
    Crosspromo::Main::ServerURL = "http://127.0.0.1:1/";
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("CrossLinksVertical/NoConnection"); }));
    Shot(app, "promo-no-connection");
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/Close"));
    Crosspromo::Main::ServerURL = serverUrl;
    app.App().RunFor(1s);

    // The interstitial has to be loaded before the tap on PlayOnline, otherwise there would be
    // nothing to show at that moment.
    ASSERT_TRUE(app.RunUntil([] { return AdMobWrapper::AdMobsInterstitial::IsAdLoaded; }));
    ASSERT_TRUE(app.App().Tap("PlayOnline"));
    app.App().RunFor(2.2s);
    ASSERT_TRUE(app.Harness().IsShowing("HouseInterstitial"));
    Shot(app, "ads-interstitial");
}

// Two app runs against one server and one data folder. The inner block destroys the first app
// before the second is built, as they share the module's statics.
TEST_F(PromoScreens, ThePushPanelAndTheLandscapePanel) {
    PromoServer server(Files(true));
    {
        PromoApp app(server, dataDir, Width(false), Height(false));
        app.Harness().StartFromSplash();
        // The order of the conditions matters: the icon object is looked up and dereferenced only
        // once the panel is showing.
        ASSERT_TRUE(app.RunUntil([&] {
            return app.Harness().IsShowing("PushPanel") && IconsIn(app, "PushPanel", 0) &&
                   app.App().Find("PushPanel/Icon")->GetComponent<Platform::SpriteRenderer>()->sprite.has_value();
        }));
        app.App().RunFor(0.5s);
        Shot(app, "promo-push");
    }
    // PromoApp's constructor resets the promo module and forgets the pictures but does not touch
    // the ad wrapper, so that is done here between the two runs.
    AdMobWrapper::AdMobWrapper::Reset();
    PromoApp app(server, dataDir, Width(true), Height(true));
    app.Harness().StartFromSplash();
    app.App().RunFor(0.5s);
    // Opens the panel through the coin's component, so this does not depend on the coin being
    // reachable by a tap in this window.
    app.App().Find("ZentrikCoin")->GetComponent<Crosspromo::Coin>()->OpenCrosslinksPanel();
    // Checked without running a frame: the call itself has to put up the horizontal form. The
    // icons come later, over HTTP.
    ASSERT_TRUE(app.Harness().IsShowing("CrossLinksHorizontal"));
    ASSERT_TRUE(app.RunUntil([&] { return IconsIn(app, "CrossLinksHorizontal/Apps", 5); }));
    const auto* hack = app.App().Find("CrossLinksHorizontal")->GetComponent<Crosspromo::HorizontalLayoutHack>();
    // The five apps of the feed are divided between the two tables, 2 + 3; a change in the number
    // of apps in Files changes these figures.
    EXPECT_EQ(hack->SideAppsTable->ChildCount(), 2u);
    EXPECT_EQ(hack->CommonAppsTable->ChildCount(), 3u);
    Shot(app, "promo-crosslinks-landscape");
}

}  // namespace
