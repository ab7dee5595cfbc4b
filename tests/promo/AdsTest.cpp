// The advertising wrapper over the house network: the interstitials' frequency rules, advertising
// switched off, the banner and interstitial of the menu against a real lettrix-server with a
// house-ad feed, and the rewarded video.
#include "tests/promo/PromoServer.h"

#include "ads/AdMobWrapper.h"

#include "promo/Coin.h"

#include "engine/ContentFiles.h"

#include "platform/ClosedByBack.h"
#include "platform/SpriteRenderer.h"

namespace {

using namespace PromoTests;
using namespace AdMobWrapper;

class Ads : public ::testing::Test {
protected:
    void SetUp() override { AdMobWrapper::AdMobWrapper::Reset(); }
    void TearDown() override { AdMobWrapper::AdMobWrapper::Reset(); }
};

// A world of its own with the wrapper loaded from `data`; components go on `host`.
struct AdWorld {
    Platform::HeadlessApp app{Platform::FakeClock{}, 3, GameTests::SmallHeadless()};
    Platform::GameObject* host = nullptr;
    // The settings go in before any component reads the shipped ones.
    explicit AdWorld(const AdMobData& data) {
        HouseAdNetwork::Get().Attach(app.GetWorld());
        AdMobWrapper::AdMobWrapper::LoadData(data);
        host = &app.GetWorld().CreateObject("Ads");
        host->AddComponent<AdMobPreload>();
        app.RunFrames(1);
    }
    bool IsShowing(std::string_view name) {
        Platform::GameObject* object = app.Find(name);
        return object != nullptr && object->ActiveInHierarchy();
    }
    // Closes a shown interstitial, as its "Закрыть" does.
    void CloseInterstitial() {
        if (Platform::GameObject* shown = app.Find("HouseInterstitial")) {
            shown->GetComponent<Platform::ClosedByBack>()->Close();
            app.RunFrames(1);
        }
    }
};

AdMobData TestModeData() {
    AdMobData data;
    data.TestMode = true;
    data.AndroidInterstitialId = {"menu", "gameover"};
    return data;
}

// Activation by activation, which ones bring an interstitial up; the ad is always ready.
TEST_F(Ads, TheThreeFrequenciesGiveTheirActivationPatterns) {
    struct Case {
        const char* what;
        ShowFrequency frequency;
        int interval;
        std::vector<bool> shows;  // per activation
    };
    const Case cases[] = {
        {"always", ShowFrequency::Always, 1, {true, true, true, true}},
        {"single time", ShowFrequency::SingleTime, 1, {true, false, false, false}},
        {"every third", ShowFrequency::SpecifiedIntervals, 3, {true, false, false, true, false, false, true}},
        {"every second", ShowFrequency::SpecifiedIntervals, 2, {true, false, true, false, true}},
        {"every one", ShowFrequency::SpecifiedIntervals, 1, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdMobWrapper::AdMobWrapper::Reset();
        AdWorld world(TestModeData());
        Platform::GameObject& window = world.app.GetWorld().CreateObject("Window");
        window.SetActive(false);
        auto& interstitial = window.AddComponent<AdMobsInterstitial>();
        interstitial.frequency = c.frequency;
        interstitial.interval = c.interval;
        interstitial.interstitialNumber = Interstitial1;
        world.app.RunFrames(2);
        ASSERT_TRUE(AdMobsInterstitial::IsAdLoaded);
        for (std::size_t k = 0; k < c.shows.size(); ++k) {
            SCOPED_TRACE(k + 1);
            window.SetActive(true);
            EXPECT_EQ(world.IsShowing("HouseInterstitial"), c.shows[k]);
            world.CloseInterstitial();
            window.SetActive(false);
            world.app.RunFrames(2);  // the fresh one loads
            // Every activation counts, but a single-time one stops counting once it has shown.
            const int counted = c.frequency == ShowFrequency::SingleTime ? 1 : static_cast<int>(k) + 1;
            EXPECT_EQ(AdMobsInterstitial::InterstitialShowCounter[1], counted);
        }
        EXPECT_EQ(AdMobsInterstitial::InterstitialShowCounter[0], 0);
    }
}

// An activation whose ad has not loaded yet still counts: the single showing of the run is
// spent on it, and an "always" one is skipped without a later make-up.
TEST_F(Ads, AnAdNotLoadedWhenDueIsSkippedAndStillCounts) {
    struct Case {
        ShowFrequency frequency;
        bool showsLater;
    };
    for (const Case& c : {Case{ShowFrequency::SingleTime, false}, Case{ShowFrequency::Always, true}}) {
        AdMobWrapper::AdMobWrapper::Reset();
        Platform::HeadlessApp app(Platform::FakeClock{}, 3, GameTests::SmallHeadless());
        HouseAdNetwork::Get().Attach(app.GetWorld());
        AdMobWrapper::AdMobWrapper::LoadData(TestModeData());
        Platform::GameObject& window = app.GetWorld().CreateObject("Window");
        window.SetActive(false);
        auto& interstitial = window.AddComponent<AdMobsInterstitial>();
        interstitial.frequency = c.frequency;
        window.SetActive(true);  // before the network's first frame: nothing loaded yet
        EXPECT_FALSE(AdMobsInterstitial::IsAdLoaded);
        EXPECT_EQ(AdMobsInterstitial::InterstitialShowCounter[0], 1);
        app.RunFrames(3);
        EXPECT_TRUE(AdMobsInterstitial::IsAdLoaded);
        EXPECT_EQ(app.Find("HouseInterstitial"), nullptr);
        window.SetActive(false);
        window.SetActive(true);
        EXPECT_EQ(app.Find("HouseInterstitial") != nullptr, c.showsLater);
        EXPECT_EQ(AdMobsInterstitial::InterstitialShowCounter[0], c.showsLater ? 2 : 1);
    }
}

TEST_F(Ads, TestModeUsesThePublishedTestUnitsAndSizesFallBackTo320By50) {
    AdMobData data;
    data.AndroidBannersId = {"ours-banner"};
    data.AndroidInterstitialId = {"ours-0", "ours-1"};
    data.rating = "G";
    data.childContent = true;
    AdMobWrapper::AdMobWrapper::adMobData = data;
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::Interstitial, 1), "ours-1");
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::Interstitial, 5), "");
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::Banner, 0), "ours-banner");
    AdMobWrapper::AdMobWrapper::adMobData.TestMode = true;
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::Interstitial, 1), testInterstitialUnit);
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::Banner, 0), testBannerUnit);
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::RewardVideo, 0), testRewardVideoUnit);
    EXPECT_EQ(AdMobWrapper::AdMobWrapper::GetAdId(AdType::appId, 0), "");

    const AdSize odd = SizeOf(static_cast<BannerSize>(7));
    EXPECT_EQ(odd.width, 320);
    EXPECT_EQ(odd.height, 50);
    EXPECT_EQ(SizeOf(BannerSize::Leaderboard).width, 728);
    EXPECT_TRUE(SizeOf(BannerSize::SmartBanner).isSmart);

    AdMobWrapper::AdMobWrapper::rating = "G";
    AdMobWrapper::AdMobWrapper::childContent = true;
    const AdRequest request = AdMobWrapper::AdMobWrapper::createAdRequest();
    EXPECT_EQ(request.keywords, std::vector<std::string>{"game"});
    EXPECT_EQ(request.tagForChildDirectedTreatment, true);
    EXPECT_EQ(request.extras.at("max_ad_content_rating"), "G");
}

TEST_F(Ads, TheSettingsResourceReadsItsListsAndFlags) {
    const AdMobData read = ParseAdMobData(
        "Enabled = false\nTestMode = maybe\nrating = PG\nAndroidInterstitialId = a, b ,c\nappId = x, y\n"
        "houseAdServer = http://ads.test:8284/\nnonsense = 1\n");
    EXPECT_FALSE(read.Enabled);
    EXPECT_FALSE(read.TestMode);
    EXPECT_EQ(read.rating, "PG");
    EXPECT_EQ(read.AndroidInterstitialId, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(read.appId.back(), "y");
    EXPECT_EQ(read.houseAdServer, "http://ads.test:8284");
    EXPECT_EQ(ParseAdMobData("").AndroidBannersId, std::vector<std::string>{""});
    const AdMobData shipped =
        ParseAdMobData(*LettrixGame::ReadContentFile(LettrixGame::ContentPath("adMobSerializedData")));
    EXPECT_GE(shipped.AndroidInterstitialId.size(), 2u);  // the menu's slot 0 and the game's slot 1
}

std::map<std::string, std::string> HouseAdFiles() {
    auto ad = [](const char* format, const char* name, const char* bundle, const char* picture) {
        return Item{{"Format", format},
                    {"AppName", name},
                    {"Text", std::string("Сыграйте в ") + name},
                    {"ButtonURL", std::string("https://games.test/") + bundle},
                    {"ImageURL", std::string("{web}/promo/img/") + picture},
                    {"BundleName", bundle}};
    };
    return {
        {"houseads.xml", FeedFile("HouseAds", {ad("Banner", "Слова", "com.maker.words", "strip.png"),
                                               ad("Interstitial", "Числа", "com.maker.numbers", "square.png"),
                                               ad("RewardVideo", "Пазл", "com.maker.puzzle", "square.png")})},
        {"img/strip.png", PngPicture(320, 50, Platform::Color::Hex(0x6A994E))},
        {"img/square.png", PngPicture(240, 240, Platform::Color::Hex(0xE76F51))},
    };
}

// With advertising off nothing is asked of the network, and nothing shows.
TEST_F(Ads, WithAdvertisingOffNothingIsRequestedOrShown) {
    PromoServer server(HouseAdFiles());
    HouseAdNetwork::Get().SetServer(server.WebAddress());
    AdMobData data;
    data.Enabled = false;
    data.AndroidInterstitialId = {"menu", "gameover"};
    AdWorld world(data);
    Platform::GameObject& screen = world.app.GetWorld().CreateObject("AdMobBanner");
    screen.AddComponent<AdMobBanner>();
    auto& interstitial = screen.AddComponent<AdMobsInterstitial>();
    interstitial.frequency = ShowFrequency::Always;
    world.app.RunFrames(30);
    AdMobsInterstitial::ShowById(0);
    AdMobRewardVideo::ShowRewardVideo();
    world.app.RunFrames(5);
    EXPECT_EQ(HouseAdNetwork::Get().FeedRequestCount(), 0);
    EXPECT_TRUE(AdMobsInterstitial::InterstitialAds.empty());
    EXPECT_EQ(world.app.Find("HouseBanner"), nullptr);
    EXPECT_EQ(world.app.Find("HouseInterstitial"), nullptr);
    EXPECT_EQ(world.app.Find("HouseRewardVideo"), nullptr);
}

// The menu with the shipped settings: its banner shows the feed's banner ad; "Играть по сети"
// brings the menu's interstitial up behind the loading cover; its "Открыть" opens the game's page.
TEST_F(Ads, TheMenuShowsTheHouseBannerAndItsInterstitial) {
    PromoServer server(HouseAdFiles());
    const std::filesystem::path dataDir = ClientTests::FreshDataDir("ads");
    {
        PromoApp app(server, dataDir);
        app.Harness().StartFromSplash();
        ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("HouseBanner"); }));
        EXPECT_TRUE(app.RunUntil([] { return AdMobsInterstitial::IsAdLoaded; }));
        EXPECT_EQ(HouseAdNetwork::Get().FeedRequestCount(), 1);
        ASSERT_TRUE(app.App().Tap("HouseBanner"));
        EXPECT_EQ(app.Harness().opened.back(), "https://games.test/com.maker.words");

        // Open panels over it hide it, closed it comes back.
        app.App().Find("ZentrikCoin")->SendMessage("OpenCrosslinksPanel");
        app.App().Find("ZentrikCoin")->GetComponent<Crosspromo::Coin>()->OpenCrosslinksPanel();
        app.App().RunFrames(2);
        EXPECT_FALSE(app.Harness().IsShowing("HouseBanner"));
        app.App().PressKey(Platform::Key::Back);
        app.App().RunFrames(2);
        EXPECT_TRUE(app.Harness().IsShowing("HouseBanner"));

        ASSERT_TRUE(app.App().Tap("PlayOnline"));
        app.App().RunFor(1.1s);
        ASSERT_TRUE(app.Harness().IsShowing("HouseInterstitial"));
        EXPECT_TRUE(AdMobsInterstitial::IsAdOpening);
        app.App().RunFor(1.1s);
        EXPECT_FALSE(app.Harness().IsShowing("LoadingScreen"));
        ASSERT_TRUE(app.App().Tap("HouseInterstitial/Open"));
        EXPECT_EQ(app.Harness().opened.back(), "https://games.test/com.maker.numbers");
        app.App().RunFrames(2);
        EXPECT_EQ(app.App().Find("HouseInterstitial"), nullptr);
        EXPECT_TRUE(AdMobsInterstitial::IsAdLeavingApplication);
        EXPECT_TRUE(AdMobsInterstitial::IsClosed);
        // A game started from the menu takes the banner away.
        app.Harness().Client()->StartOfflineGame();
        EXPECT_FALSE(app.Harness().IsShowing("HouseBanner"));
    }
    std::filesystem::remove_all(dataDir);
}

// A game that ends while an interstitial is loaded shows slot 1 behind the loading cover; slot 0
// stays for the menu.
TEST_F(Ads, TheEndOfAGameShowsTheGameOverSlot) {
    ClientTests::AppHarness harness;
    HouseAdNetwork::Get().Attach(harness.World());
    AdMobWrapper::AdMobWrapper::LoadData(TestModeData());
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
    ASSERT_TRUE(AdMobsInterstitial::IsAdLoaded);
    const InterstitialAd* menuSlot = AdMobsInterstitial::InterstitialAds[0].get();
    const InterstitialAd* gameSlot = AdMobsInterstitial::InterstitialAds[1].get();
    ASSERT_TRUE(harness.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    for (int frame = 0; frame < 300 && !harness.IsShowing("HouseInterstitial"); ++frame) harness.App().RunFrames(1);
    ASSERT_TRUE(harness.IsShowing("HouseInterstitial"));
    EXPECT_TRUE(harness.IsShowing("LoadingScreen"));  // the cover came up a second before
    EXPECT_EQ(AdMobsInterstitial::InterstitialAds[0].get(), menuSlot);
    EXPECT_NE(AdMobsInterstitial::InterstitialAds[1].get(), gameSlot);  // shown, and a fresh one loading
    harness.App().RunFor(1.2s);
    EXPECT_FALSE(harness.IsShowing("LoadingScreen"));
    EXPECT_TRUE(harness.IsShowing("HouseInterstitial"));  // until the player closes it
}

TEST_F(Ads, TheRewardedVideoIsReadyRewardsAndComesAgain) {
    AdMobData data = TestModeData();
    AdWorld world(data);
    world.host->AddComponent<AdMobRewardVideo>();
    int ready = 0, rewarded = 0, closed = 0;
    AdMobRewardVideo::onAdReady.Subscribe([&] { ++ready; });
    AdMobRewardVideo::onAdRewarded.Subscribe([&] { ++rewarded; });
    AdMobRewardVideo::onAdClosed.Subscribe([&] { ++closed; });
    world.app.RunFrames(3);
    EXPECT_EQ(ready, 1);
    AdMobRewardVideo::ShowRewardVideo();
    world.app.RunFrames(1);
    ASSERT_TRUE(world.IsShowing("HouseRewardVideo"));
    EXPECT_FALSE(world.IsShowing("HouseRewardVideo/Close"));  // watched to the end first
    world.app.RunFor(std::chrono::duration<double>(RewardBasedVideoAd::watchSeconds + 0.2));
    EXPECT_EQ(rewarded, 1);
    ASSERT_TRUE(world.IsShowing("HouseRewardVideo/Close"));
    world.app.Find("HouseRewardVideo")->GetComponent<Platform::ClosedByBack>()->Close();
    world.app.RunFrames(4);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ready, 2);  // the next one is loaded at once
}

}  // namespace
