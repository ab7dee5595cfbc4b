// The module's data side without a server: the feed documents into records, the request
// addresses, the language of a locale, the settings file and the push campaigns' show rules.
#include "promo/CrossPromoSettingsSO.h"
#include "promo/FeedDownloaders.h"
#include "promo/Main.h"
#include "promo/PushCampaignRules.h"
#include "promo/Reports.h"
#include "promo/XMLParser.h"

#include "tests/platform/TemporaryFolder.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

using namespace Crosspromo;

::Platform::XmlDocument Loaded(const std::string& text) {
    ::Platform::XmlDocument document;
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros need a function returning
    // void. A failed load is recorded with the parser's error and the document still goes back to
    // the caller.
    EXPECT_TRUE(document.LoadXml(text)) << document.Error();
    return document;
}

// Every feed a test expects to be usable starts with this. The declaration counts as the
// document's first node and the list as its second, so the same list without it is unusable.
constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

TEST(PromoFeeds, TheBannerIsTheLastItemAndAnItemWithoutAFieldSpoilsTheReply) {
    // Three outcomes are told apart: a text is the expected bundle name, an empty text is a valid
    // reply without items, and nullopt is a reply the parser refuses.
    struct Case {
        const char* what;
        std::string xml;
        std::optional<std::string> bundle;  // nullopt: unusable
    };
    const std::string item1 =
        "<B><ButtonURL>http://a/1</ButtonURL><ImageURL>i1</ImageURL><BundleName>one</BundleName></B>";
    // The fields stand in another order here and item3 carries an unknown element, so the parser
    // has to go by element names and not by position.
    const std::string item2 =
        "<B><BundleName>two</BundleName><ImageURL>i2</ImageURL><ButtonURL>http://a/2</ButtonURL></B>";
    const std::string item3 =
        "<B><X>ignored</X><ButtonURL>http://a/3</ButtonURL><ImageURL>i3</ImageURL><BundleName>three</BundleName></B>";
    const Case cases[] = {
        {"three items give the third", std::string(declaration) + "<Banners>" + item1 + item2 + item3 + "</Banners>",
         "three"},
        {"no items give an empty banner", std::string(declaration) + "<Banners/>", ""},
        {"no declaration: no second node", "<Banners>" + item1 + "</Banners>", std::nullopt},
        {"a missing field", std::string(declaration) + "<L>" + item1 + "<B><ButtonURL>x</ButtonURL></B></L>",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto banner = XMLParser::ParseBannerXML(Loaded(c.xml));
        // ASSERT_EQ leaves the test on a mismatch, so inside the branch below c.bundle surely
        // holds a value to dereference.
        ASSERT_EQ(banner.has_value(), c.bundle.has_value());
        if (banner) {
            EXPECT_EQ(banner->BundleName, *c.bundle);
        }
    }
    // No has_value check is needed: the loop's first case parsed this same text, and a refusal
    // there would have ended the test.
    const auto third = XMLParser::ParseBannerXML(
        Loaded(std::string(declaration) + "<Banners>" + item1 + item2 + item3 + "</Banners>"));
    EXPECT_EQ(third->ButtonURL, "http://a/3");
    EXPECT_EQ(third->ImageURL, "i3");
}

TEST(PromoFeeds, CrossLinksKeepTheirOrderAndTheirEscapedTexts) {
    std::string xml = std::string(declaration) + "<CrossLinks>";
    for (const char* name : {"Слова", "Числа &amp; буквы", "Пазл"}) {
        // PromoText mixes plain text with a CDATA section. Both pieces must be joined, giving
        // "Игра " + "<новая>", with the brackets kept as text.
        xml += std::string("<App><PromoText>Игра <![CDATA[<новая>]]></PromoText><AppName>") + name +
               "</AppName><BundleName>b</BundleName><ButtonText>Открыть</ButtonText><ButtonURL>u</ButtonURL>"
               "<ImageURL>i</ImageURL></App>";
    }
    const auto links = XMLParser::ParseCrossLinksXML(Loaded(xml + "</CrossLinks>"));
    ASSERT_TRUE(links.has_value());
    ASSERT_EQ(links->size(), 3u);
    EXPECT_EQ((*links)[0].AppName, "Слова");
    EXPECT_EQ((*links)[1].AppName, "Числа & буквы");
    EXPECT_EQ((*links)[2].AppName, "Пазл");
    EXPECT_EQ((*links)[0].PromoText, "Игра <новая>");
}

TEST(PromoFeeds, AShowCountMustBeADecimalInteger) {
    // All the other fields are filled in, so only the show count can decide whether the reply is
    // accepted.
    const auto campaigns = [](const std::string& showCount) {
        return XMLParser::ParsePushCampaignXML(Loaded(
            std::string(declaration) +
            "<Push><C><AppName>a</AppName><ButtonText>b</ButtonText><ButtonURL>u</ButtonURL><ImageURL>i</ImageURL>"
            "<PromoText>p</PromoText><Id>c1</Id><ShowCount>" +
            showCount + "</ShowCount></C></Push>"));
    };
    ASSERT_TRUE(campaigns("3").has_value());
    EXPECT_EQ(campaigns("3")->front().ShowCount, 3);
    EXPECT_EQ(campaigns("3")->front().PushCampaignId, "c1");
    // A word, nothing at all, a number with a tail, and a number too large for a 32-bit int. Each
    // makes the whole reply unusable instead of yielding a count of 0 or 3.
    for (const char* bad : {"three", "", "3x", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(campaigns(bad).has_value());
    }
}

TEST(PromoFeeds, AReplyThatIsNotXmlDoesNotLoad) {
    ::Platform::XmlDocument document;
    EXPECT_FALSE(document.LoadXml("7284 1\n"));
    EXPECT_FALSE(document.Error().empty());
    EXPECT_FALSE(document.LoadXml(""));
}

TEST(PromoFeeds, TheAddressesRunTheValuesTogetherUnescaped) {
    // Main's fields are static and outlive a test, so they are reset before use and again at the
    // end.
    Main::Reset();
    Main::ServerURL = "http://promo.test/";
    Main::platform = Crosspromo::Platform::Android;
    Main::systemLanguage = "Russian";
    Main::bundleId = "org.lettrix.android";
    // The second argument leaves no trace in the expected address; only Main's fields and the
    // script name do.
    EXPECT_EQ(FeedUrl("BannerXMLOut.php", "Банера"),
              "http://promo.test/BannerXMLOut.php?language=Russian&platform=Android&bundlename=org.lettrix.android");
    // A value from a feed cannot add request keys of its own.
    EXPECT_EQ(QueryValue("com.maker.words"), "com.maker.words");
    // "&" becomes %26 and "=" becomes %3D, so the text stays a single value, while the dots above
    // pass unchanged.
    EXPECT_EQ(QueryValue("a&ReportType=AppStart"), "a%26ReportType%3DAppStart");
    Main::Reset();
}

// Chinese is the one language here listed with different countries: CN gives Simplified, TW
// Traditional, and a bare "zh" plain Chinese.
TEST(PromoFeeds, TheSystemLanguageComesFromTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "Russian"},
        {"en_GB.UTF-8", "English"},
        {"uk_UA", "Ukrainian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"sr_RS@latin", "SerboCroatian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

TEST(PromoFeeds, TheSettingsFileKeepsTheDefaultsForWhatItCannotUse) {
    // Unusable lines stand between good ones, which shows that a refused value or an unknown key
    // does not stop the reading of later lines.
    const CrossPromoSettingsSO read = ParseCrossPromoSettings(
        "# comment\ncrossPromoEnabled = false\ndebugOn = yes\nandroidBundleId = org.a\niosBundleId = bad id\n"
        "facebookLink = javascript:x\ntwitterLink = https://t.test/maker\nserverURL = http://p.test:8284\nfoo = 1\n");
    EXPECT_FALSE(read.crossPromoEnabled);
    EXPECT_FALSE(read.debugOn);  // "yes" is not a boolean: the default stays
    EXPECT_EQ(read.androidBundleId, "org.a");
    EXPECT_EQ(read.iosBundleId, "");
    // Compared with a freshly built object, so the test holds whatever the default link is.
    EXPECT_EQ(read.facebookLink, CrossPromoSettingsSO{}.facebookLink);
    EXPECT_EQ(read.twitterLink, "https://t.test/maker");
    // The closing slash is added on reading, since FeedUrl puts the script name straight after the
    // server address.
    EXPECT_EQ(read.serverURL, "http://p.test:8284/");
}

TEST(PromoFeeds, TheDesktopIdentifierStandsInForTheAndroidOne) {
    CrossPromoSettingsSO settings;
    settings.androidBundleId = "org.lettrix.android";
    Main::Apply(settings);
    EXPECT_EQ(Main::platform, Crosspromo::Platform::Android);
    EXPECT_EQ(Main::bundleId, "org.lettrix.android");
    // Until this is set the Android identifier is used; once both are present, the desktop one
    // wins.
    settings.desktopBundleId = "org.lettrix.desktop";
    Main::Apply(settings);
    EXPECT_EQ(Main::bundleId, "org.lettrix.desktop");
    Main::Reset();
}

// Day 0 is 1 December 2026, as tm_mon counts from 0 and tm_year from 1900. Day(2, 11) is therefore
// 3 December, 11:00. An isdst of -1 leaves daylight saving for mktime to work out.
std::tm Day(int day, int hour = 12) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 1 + day;
    time.tm_hour = hour;
    time.tm_isdst = -1;
    return time;
}

// Shown at most ShowCount times in all and never twice within two whole days.
TEST(PromoFeeds, APushCampaignIsShownAtMostItsCountAndTwoWholeDaysApart) {
    TemporaryFolder folder;
    Platform::SettingsStore settings(folder.Path() / "settings");
    PushCampaign twice;
    twice.PushCampaignId = "p2";
    twice.AppName = "Слова";
    twice.ShowCount = 2;
    struct Step {
        std::tm now;
        bool shown;
        int countAfter;
    };
    // The steps share one store, so their order matters. After the showing at hour 0, hours 24 and
    // 47 are refused and exactly 48 is allowed. Day 10 is far enough away, but the count of 2 is
    // used up.
    const Step steps[] = {
        {Day(0), true, 1},     {Day(1), false, 1},  {Day(2, 11), false, 1},  // not yet two whole days
        {Day(2, 12), true, 2}, {Day(10), false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(FormatShowTime(step.now));
        // This is more than a query: when it answers true it also raises the stored count and
        // writes the show time.
        EXPECT_EQ(isPassibleToShow(twice, settings, step.now), step.shown);
        EXPECT_EQ(settings.GetInt("Countp2", 0), step.countAfter);
    }
    // Still the time of the second showing, Day(2, 12): the refusal on day 10 did not overwrite
    // it.
    EXPECT_EQ(settings.GetString("ShowTimep2"), u"03.12.2026 12:00:00");

    PushCampaign never = twice;
    // A separate identifier gives separate keys, so the records of "p2" cannot cause the refusal.
    // A refused campaign leaves no keys behind.
    never.PushCampaignId = "p0";
    never.ShowCount = 0;
    EXPECT_FALSE(isPassibleToShow(never, settings, Day(0)));
    EXPECT_FALSE(settings.HasKey("Countp0"));
    EXPECT_FALSE(settings.HasKey("ShowTimep0"));
}

TEST(PromoFeeds, TheShowTimeReadsBackInTheFormItIsWrittenIn) {
    // Day 23 is 1 + 23 = 24 December. The text carries month 12, which must read back as tm_mon
    // 11.
    const std::tm written = Day(23, 19);
    const auto read = ParseShowTime(FormatShowTime(written));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tm_mday, 24);
    EXPECT_EQ(read->tm_mon, 11);
    EXPECT_EQ(read->tm_hour, 19);
    // A date without its time is refused, not taken as midnight.
    EXPECT_FALSE(ParseShowTime("24.12.2026").has_value());
    EXPECT_FALSE(ParseShowTime("вчера").has_value());
}

}  // namespace
