// The maker's addresses come from a small settings file; only web links are taken.
#include "shell/MakerAddresses.h"

#include <gtest/gtest.h>

namespace {

using LettrixShell::MakerAddresses;
using LettrixShell::ParseMakerAddresses;

// Feeds settings text to ParseMakerAddresses and compares the three addresses it returns, then
// checks the links derived from them. Each key stands alone: a missing or refused one falls back
// to its default without spoiling its neighbours. The defaults are the built-in addresses unless a
// second argument supplies others. The last test changes the web address held for the whole
// process, so it has to put the default back at its end.
TEST(MakerAddresses, ReadsTheKeysAndKeepsTheBuiltInOnesForWhatIsWrong) {
    const MakerAddresses builtIn;
    struct Case {
        const char* name;
        const char* text;
        std::string site, appPage, makerPage;
    };
    const std::vector<Case> cases = {
        {"all three",
         "makerSite = https://a.test/\nappStorePage = https://s.test/app\nmakerStorePage = https://s.test/dev\n",
         "https://a.test/", "https://s.test/app", "https://s.test/dev"},
        {"site without its slash", "makerSite=https://a.test/games", "https://a.test/games/", builtIn.appStorePage,
         builtIn.makerStorePage},
        {"comments, blanks, CRLF", "# site\n\n  makerSite = http://a.test/ \r\n", "http://a.test/",
         builtIn.appStorePage, builtIn.makerStorePage},
        {"not a web link", "makerSite = javascript:alert(1)\nappStorePage = file:///etc/passwd", builtIn.makerSite,
         builtIn.appStorePage, builtIn.makerStorePage},
        {"a space inside", "appStorePage = https://s.test/a b", builtIn.makerSite, builtIn.appStorePage,
         builtIn.makerStorePage},
        {"unknown key and no equals sign", "homepage = https://x.test/\njust words", builtIn.makerSite,
         builtIn.appStorePage, builtIn.makerStorePage},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the cases share the same three checks.
        SCOPED_TRACE(c.name);
        const MakerAddresses read = ParseMakerAddresses(c.text);
        EXPECT_EQ(read.makerSite, c.site);
        EXPECT_EQ(read.appStorePage, c.appPage);
        EXPECT_EQ(read.makerStorePage, c.makerPage);
    }
}

TEST(MakerAddresses, ThePrivacyPolicyLiesOnTheMakersSite) {
    // The site is given without its slash; parsing adds it, so the page name joins on with exactly
    // one.
    EXPECT_EQ(LettrixShell::PrivacyPolicyUrl(ParseMakerAddresses("makerSite = https://a.test")),
              "https://a.test/privacypolicy.php");
}

// Unset in the shipped file, the links are the pages of the game server the app is set to.
TEST(MakerAddresses, TheShippedLinksArePagesOfTheConfiguredServer) {
    // Given without a closing slash, yet the expected links have one between port and page.
    LettrixShell::SetMakerWebAddress("http://games.test:8284");
    const MakerAddresses shipped = LettrixShell::ShippedMakerAddresses();
    EXPECT_EQ(LettrixShell::PrivacyPolicyUrl(shipped), "http://games.test:8284/privacypolicy.php");
    EXPECT_EQ(shipped.appStorePage, "http://games.test:8284/rate.html");
    EXPECT_EQ(shipped.makerStorePage, "http://games.test:8284/games.html");
    // The text sets one key only, so the site must come from the second argument and the store
    // page from the text.
    const MakerAddresses overridden = ParseMakerAddresses("makerStorePage = https://s.test/dev",
                                                          LettrixShell::ServerMakerAddresses("http://h.test/"));
    EXPECT_EQ(overridden.makerSite, "http://h.test/");
    EXPECT_EQ(overridden.makerStorePage, "https://s.test/dev");
    // Without this, later tests in the same process would get links to games.test.
    LettrixShell::SetMakerWebAddress(LettrixShell::defaultWebAddress);
}

}  // namespace
