// The coin, the cross-links panel and the push panel on the real menu, fed by a real
// lettrix-server on loopback with promo files of the test's own.
#include "tests/promo/PromoServer.h"

#include "promo/Coin.h"
#include "promo/CrossLinks.h"
#include "promo/PushCampaignRules.h"
#include "promo/PushCampaigns.h"

#include "engine/Utf.h"

#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/SpriteRenderer.h"

#include <fstream>
#include <sstream>

namespace {

using namespace PromoTests;
using Platform::GameObject;

Item CrossLinkItem(const std::string& name, const std::string& bundle, const std::string& picture) {
    return {{"AppName", name},
            {"BundleName", bundle},
            {"PromoText", "Ещё одна игра: " + name},
            {"ButtonText", "Открыть"},
            {"ButtonURL", "https://games.test/" + bundle},
            {"ImageURL", "{web}/promo/img/" + picture}};
}

Item PushItem(const std::string& id, const std::string& name, int showCount) {
    return {{"AppName", name},
            {"PromoText", "Попробуйте " + name},
            {"ButtonText", "Играть"},
            {"ButtonURL", "https://games.test/push/" + id},
            {"ImageURL", "{web}/promo/img/words.png"},
            {"Id", id},
            {"ShowCount", std::to_string(showCount)}};
}

std::map<std::string, std::string> PromoFiles(const std::vector<Item>& push) {
    return {
        {"crosslinks.xml", FeedFile("CrossLinks", {CrossLinkItem("Слова", "com.maker.words", "words.png"),
                                                   CrossLinkItem("Лаконичная игра", "org.lettrix.desktop", "words.png"),
                                                   CrossLinkItem("Числа", "com.maker.numbers", "numbers.png"),
                                                   CrossLinkItem("Пазл", "com.maker.puzzle", "missing.png")})},
        {"banner.xml", FeedFile("Banners", {{{"ButtonURL", "https://games.test/banner"},
                                             {"ImageURL", "{web}/promo/img/banner.png"},
                                             {"BundleName", "com.maker.numbers"}}})},
        {"push.xml", FeedFile("PushCampaigns", push)},
        {"img/words.png", PngPicture(64, 64, Platform::Color::Hex(0x2A9D8F))},
        {"img/numbers.png", PngPicture(64, 64, Platform::Color::Hex(0xE76F51))},
        {"img/banner.png", PngPicture(320, 50, Platform::Color::Hex(0x6A994E))},
    };
}

std::vector<GameObject*> Entries(GameObject* container) {
    std::vector<GameObject*> entries;
    if (container == nullptr) return entries;
    for (std::size_t k = 0; k < container->ChildCount(); ++k) entries.push_back(container->Child(k));
    return entries;
}

std::u16string NameOf(GameObject* entry) {
    return entry->GetComponent<Crosspromo::CrossLinksAppPanel>()->AppName->text;
}

bool HasPicture(GameObject* entry) {
    return entry->GetComponent<Crosspromo::CrossLinksAppPanel>()->AppIcon->sprite.has_value();
}

class PromoPanels : public ::testing::Test {
protected:
    std::filesystem::path dataDir = ClientTests::FreshDataDir("promo");
    void TearDown() override {
        Crosspromo::Main::Reset();
        std::filesystem::remove_all(dataDir);
    }
};

// The start reports AppStart once; the coin opens the list in the feed's order without the app's
// own entry, with the icons that exist; a tap reports the transition and opens the link.
TEST_F(PromoPanels, TheCoinOpensTheCrossLinksAndATapReportsAndOpens) {
    PromoServer server(PromoFiles({}));
    PromoApp app(server, dataDir);
    app.Harness().StartFromSplash();
    EXPECT_EQ(server.WaitForStat("AppStart -", 1, app.Frames()), 1);
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical"));

    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    ASSERT_TRUE(app.Harness().IsShowing("CrossLinksVertical"));
    EXPECT_TRUE(app.Harness().IsShowing("CrossLinksVertical/LoadingAnimation"));
    GameObject* list = app.App().Find("CrossLinksVertical/Apps");
    ASSERT_TRUE(app.RunUntil([&] { return Entries(list).size() == 3 && HasPicture(Entries(list)[0]); }));
    const auto entries = Entries(list);
    EXPECT_EQ(NameOf(entries[0]), u"Слова");
    EXPECT_EQ(NameOf(entries[1]), u"Числа");
    EXPECT_EQ(NameOf(entries[2]), u"Пазл");
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical/LoadingAnimation"));
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical/NoConnection"));
    ASSERT_TRUE(app.RunUntil([&] { return HasPicture(entries[1]) && app.Harness().IsShowing("AdsLabel"); }));
    app.App().RunFrames(10);
    EXPECT_FALSE(HasPicture(entries[2]));  // its picture is not on the server: the placeholder stays

    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/Apps/App/Open"));
    EXPECT_EQ(app.Harness().opened.back(), "https://games.test/com.maker.words");
    EXPECT_EQ(server.WaitForStat("CrosspromoTransition com.maker.words", 1, app.Frames()), 1);
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/BannerApps/BannerPanel"));
    EXPECT_EQ(app.Harness().opened.back(), "https://games.test/banner");
    EXPECT_EQ(server.WaitForStat("BannerTransition com.maker.numbers", 1, app.Frames()), 1);

    // Closed, the entries go; opened again (after the coin's slow-down) the list comes anew.
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/Close"));
    app.App().RunFrames(2);
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical"));
    EXPECT_TRUE(Entries(list).empty());
    app.App().RunFor(1s);
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    ASSERT_TRUE(app.RunUntil([&] { return Entries(list).size() == 3; }));
    // Another menu of the same run sends no second AppStart.
    EXPECT_EQ(server.Stats()["AppStart -"], 1);
}

// The social buttons follow their flags; one closes the panel and opens its link. The loading
// indicator's rings turn clockwise while the list is on its way.
TEST_F(PromoPanels, TheSocialButtonsFollowTheirFlags) {
    PromoServer server(PromoFiles({}));
    PromoApp app(server, dataDir);
    app.Harness().StartFromSplash();
    Crosspromo::Main::facebookButton = false;
    Crosspromo::Main::twitterLink = "https://social.test/maker";
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    GameObject* outer = app.App().Find("CrossLinksVertical/LoadingAnimation/OuterCircle");
    const float before = outer->transform.localRotationDegrees;
    app.App().RunFrames(1);
    EXPECT_LT(outer->transform.localRotationDegrees, before);
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical/ButtonsBar/Facebook"));
    ASSERT_TRUE(app.Harness().IsShowing("CrossLinksVertical/ButtonsBar/Twitter"));
    ASSERT_TRUE(app.App().Tap("CrossLinksVertical/ButtonsBar/Twitter"));
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical"));
    EXPECT_EQ(app.Harness().opened.back(), "https://social.test/maker");
}

TEST_F(PromoPanels, TappingTheCoinDuringItsSlowDownDoesNothing) {
    PromoServer server(PromoFiles({}));
    PromoApp app(server, dataDir);
    app.Harness().StartFromSplash();
    auto* coin = app.App().Find("ZentrikCoin")->GetComponent<Crosspromo::Coin>();
    coin->CurrentState = Crosspromo::CoinState::QuickTurn;
    app.App().RunFrames(1);
    EXPECT_EQ(coin->CurrentState, Crosspromo::CoinState::TurnDown);
    EXPECT_EQ(coin->animator->speed, 5.0f);
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical"));
    app.App().RunFor(0.9s);
    EXPECT_EQ(coin->CurrentState, Crosspromo::CoinState::Idle);
    EXPECT_EQ(coin->animator->speed, 1.0f);
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    EXPECT_TRUE(app.Harness().IsShowing("CrossLinksVertical"));
}

// A cross-links reply that is not XML shows the no-connection note and logs the text.
TEST_F(PromoPanels, AFeedThatIsNotXmlShowsNoConnectionAndLogsTheText) {
    PromoServer server(PromoFiles({}));
    PromoApp app(server, dataDir);
    const std::filesystem::path log = dataDir / "promo-test.log";
    ASSERT_TRUE(Platform::Log::OpenFile(log));
    app.Harness().StartFromSplash();
    // The port list answers 200 with plain text whatever follows its path.
    Crosspromo::Main::ServerURL = server.WebAddress() + "/slist.txt?";
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("CrossLinksVertical/NoConnection"); }));
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical/LoadingAnimation"));
    EXPECT_TRUE(Entries(app.App().Find("CrossLinksVertical/Apps")).empty());
    Platform::Log::CloseFile();
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find(std::to_string(server.Process().TcpPort()) + " 1"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("no element found at line 1"), std::string::npos) << text.str();
}

TEST_F(PromoPanels, WithoutAServerTheListShowsNoConnection) {
    PromoServer server(PromoFiles({}));
    PromoApp app(server, dataDir);
    app.Harness().StartFromSplash();
    Crosspromo::Main::ServerURL = "http://127.0.0.1:1/";
    ASSERT_TRUE(app.App().Tap("ZentrikCoin"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("CrossLinksVertical/NoConnection"); }));
    EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical/AdsLabel"));
}

// The first campaign the rules allow comes once per run; its count holds across restarts; the
// Back key closes the push panel first, then the cross-links panel.
TEST_F(PromoPanels, ThePushPanelComesOncePerRunAndObeysItsCountAcrossRestarts) {
    PromoServer server(
        PromoFiles({PushItem("never", "Никогда", 0), PushItem("words2", "Слова", 2), PushItem("numbers", "Числа", 5)}));
    const auto startApp = [&](PromoApp& app) {
        app.Harness().StartFromSplash();
        // Until the feed is in: then the panel shows, or no campaign may.
        auto* campaigns = app.App().Find("Crosspromo")->GetComponent<Crosspromo::PushCampaigns>();
        app.RunUntil([&] { return !campaigns->CurrentPushCampaigns.empty(); });
        app.App().RunFrames(3);
    };
    {
        PromoApp app(server, dataDir);
        startApp(app);
        ASSERT_TRUE(app.Harness().IsShowing("PushPanel"));
        auto* panel = app.App().Find("PushPanel")->GetComponent<Crosspromo::PushPanel>();
        EXPECT_EQ(panel->PushCampaignId, "words2");
        EXPECT_EQ(panel->AppName->text, u"Слова");
        EXPECT_EQ(panel->ButtonText->text, u"Играть");
        EXPECT_EQ(server.WaitForStat("PushShow words2", 1, app.Frames()), 1);
        Platform::SettingsStore& settings = app.App().App().Settings();
        EXPECT_EQ(settings.GetInt("Countwords2", 0), 1);
        EXPECT_FALSE(settings.HasKey("Countnever"));
        EXPECT_FALSE(settings.HasKey("Countnumbers"));  // the first that qualifies is the only one counted

        // Back: the push panel goes first, the cross-links panel under it next, then nothing more.
        app.App().Find("ZentrikCoin")->GetComponent<Crosspromo::Coin>()->OpenCrosslinksPanel();
        app.App().RunFrames(1);
        ASSERT_TRUE(app.Harness().IsShowing("CrossLinksVertical"));
        app.App().PressKey(Platform::Key::Back);
        app.App().RunFrames(2);
        EXPECT_FALSE(app.Harness().IsShowing("PushPanel"));
        EXPECT_TRUE(app.Harness().IsShowing("CrossLinksVertical"));
        app.App().PressKey(Platform::Key::Back);
        app.App().RunFrames(2);
        EXPECT_FALSE(app.Harness().IsShowing("CrossLinksVertical"));
        EXPECT_FALSE(app.Harness().IsShowing("ExitWindow"));

        // A menu loaded again in the same run does not ask for the feed again.
        app.Harness().Client()->LoadMenuThenOnline();
        ASSERT_TRUE(app.Harness().WaitForScene("NewMenu", 300));
        app.App().RunFor(2s);
        EXPECT_FALSE(app.Harness().IsShowing("PushPanel"));
    }
    // Restarts, with the last showing of "words2" moved back by some days: held back for less
    // than two whole days (the next campaign comes instead), shown once more after, then spent.
    struct Restart {
        int daysAgo;
        const char* shown;  // the campaign shown, or "" for none
        int words2Count;
    };
    const Restart restarts[] = {{1, "numbers", 1}, {2, "words2", 2}, {3, "", 2}};
    std::map<std::string, long> shows = {{"words2", 1}};
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(restart.daysAgo);
        PromoApp app(server, dataDir);
        Platform::SettingsStore& settings = app.App().App().Settings();
        const std::time_t when = std::time(nullptr) - restart.daysAgo * 86400 - 60;
        std::tm local{};
        localtime_r(&when, &local);
        settings.SetString("ShowTimewords2", LettrixGame::Utf8ToUtf16(Crosspromo::FormatShowTime(local)).value());
        startApp(app);
        if (*restart.shown == '\0') {
            app.App().RunFor(1s);
            EXPECT_FALSE(app.Harness().IsShowing("PushPanel"));
        } else {
            ASSERT_TRUE(app.Harness().IsShowing("PushPanel"));
            EXPECT_EQ(app.App().Find("PushPanel")->GetComponent<Crosspromo::PushPanel>()->PushCampaignId,
                      restart.shown);
            const long shown = ++shows[restart.shown];
            EXPECT_EQ(server.WaitForStat("PushShow " + std::string(restart.shown), shown, app.Frames()), shown);
        }
        EXPECT_EQ(settings.GetInt("Countwords2", 0), restart.words2Count);
    }
    EXPECT_EQ(server.Stats()["PushShow numbers"], 1);
}

// Its button opens the campaign and reports the transition; "Не сейчас" flies it into the coin,
// which then spins down from a quick turn.
TEST_F(PromoPanels, ThePushPanelOpensItsLinkOrFliesIntoTheCoin) {
    PromoServer server(PromoFiles({PushItem("words2", "Слова", 5)}));
    {
        PromoApp app(server, dataDir);
        app.Harness().StartFromSplash();
        ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("PushPanel"); }));
        ASSERT_TRUE(app.App().Tap("PushPanel/Open"));
        EXPECT_EQ(app.Harness().opened.back(), "https://games.test/push/words2");
        EXPECT_FALSE(app.Harness().IsShowing("PushPanel"));
        EXPECT_EQ(server.WaitForStat("PushTransition words2", 1, app.Frames()), 1);
    }
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    PromoApp app(server, dataDir);
    app.Harness().StartFromSplash();
    ASSERT_TRUE(app.RunUntil([&] { return app.Harness().IsShowing("PushPanel"); }));
    GameObject* panel = app.App().Find("PushPanel");
    const Platform::Vector3 start = panel->transform.localPosition;
    ASSERT_TRUE(app.App().Tap("PushPanel/Later"));
    app.App().RunFrames(10);
    EXPECT_LT(panel->transform.localScale.x, 0.7f);
    EXPECT_GT(panel->transform.localPosition.y, start.y);  // on its way up to the coin
    app.App().RunFrames(12);
    EXPECT_FALSE(app.Harness().IsShowing("PushPanel"));
    auto* coin = app.App().Find("ZentrikCoin")->GetComponent<Crosspromo::Coin>();
    EXPECT_EQ(coin->CurrentState, Crosspromo::CoinState::TurnDown);
    EXPECT_EQ(coin->animator->speed, 5.0f);
}

}  // namespace
