// The app as a player meets it: splash, menu, an offline game to its end and back, settings and
// sound that survive a restart, the links, and one controller however often the menu loads.
#include "tests/client/AppHarness.h"

#include "shell/MakerAddresses.h"
#include "shell/OpenLink.h"
#include "shell/Share.h"

#include "game/DictionaryCache.h"
#include "game/Game.h"

#include "platform/Audio.h"
#include "platform/Clipboard.h"
#include "platform/SettingsStore.h"

#include "engine/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace ClientTests {
namespace {

using LettrixGame::Lettrix;

TEST(AppFlow, ShowsTheMenuOnlyAfterTheSplashTime) {
    AppHarness harness;
    harness.App().LoadScene("Splash");
    harness.App().RunFor(4.9s);
    EXPECT_EQ(harness.App().ActiveScene(), "Splash");
    EXPECT_EQ(harness.Client(), nullptr);
    harness.App().RunFor(0.2s);
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.App().ActiveScene(), "NewMenu");
    ASSERT_NE(harness.Client(), nullptr);
    // A first start: the guest's profile.
    EXPECT_EQ(harness.Label("PlayerName"), u"Гость");
    EXPECT_EQ(harness.Label("PlayerRank"), u"Новичок");
    EXPECT_TRUE(harness.IsShowing("Offline"));
    EXPECT_FALSE(harness.IsShowing("Online"));
    // The word check reads the full list; the tries were built from the computer's.
    const auto fullList = LettrixGame::ShippedWordList(LettrixGame::fullWordListFile);
    ASSERT_TRUE(Lettrix::dict.has_value() && fullList);
    EXPECT_EQ(*Lettrix::dict, *fullList);
    EXPECT_TRUE(Lettrix::root.str().has_value());
}

TEST(AppFlow, PlaysAnOfflineGameToTheGameOverWindowAndReturnsByItsButton) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("PlayComputer"));
    harness.App().RunFrames(2);
    EXPECT_TRUE(harness.IsShowing("SettingsPanel"));
    EXPECT_EQ(harness.Label("GameModeValue"), u"Компьютер");
    ASSERT_TRUE(harness.App().Tap("PlayButton"));
    EXPECT_TRUE(harness.IsShowing("LoadingScreen"));  // the load runs behind the loading screen
    ASSERT_TRUE(harness.WaitForScene("Game"));
    harness.App().RunFor(2s);
    EXPECT_EQ(Lettrix::gameMode, 1);

    GameTests::GameDriver driver(harness.App());
    const std::optional<LettrixGame::Turn> move = Lettrix::GetTurn();
    ASSERT_TRUE(move.has_value());
    driver.PlayMove(*move);
    EXPECT_EQ(driver.Label("PlayerWords"), move->wrd + u"\n");
    ASSERT_TRUE(driver.WaitForOwnMove());
    ASSERT_TRUE(harness.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    harness.App().RunFrames(3);
    EXPECT_TRUE(driver.GameScreen().IsGameOverShown());
    EXPECT_TRUE(harness.IsShowing("GameOver"));
    EXPECT_TRUE(harness.App().Find("GameOver")->Child(0)->ActiveSelf());  // the computer won

    ASSERT_TRUE(harness.App().Tap("OKToMenu"));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.LiveControllers(), 1);
    EXPECT_TRUE(harness.IsShowing("MainMenu"));
}

TEST(AppFlow, TheBackKeyOpensTheInGameMenuWhichLeadsBackToTheMenu) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    EXPECT_TRUE(harness.IsShowing("InGameMenu"));
    EXPECT_TRUE(harness.IsShowing("BlockRect"));
    EXPECT_FALSE(harness.IsShowing("Exit"));
    ASSERT_TRUE(harness.App().Tap("ToMenu"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    EXPECT_FALSE(harness.IsShowing("InGameMenu"));
    EXPECT_EQ(harness.LiveControllers(), 1);

    // On the menu the Back key asks before quitting; a second press only closes the question.
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    EXPECT_TRUE(harness.IsShowing("Exit"));
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    EXPECT_FALSE(harness.IsShowing("Exit"));
    EXPECT_FALSE(harness.IsShowing("BlockRect"));  // the menu can be used again
    ASSERT_TRUE(harness.App().Tap("Settings"));
    harness.App().RunFrames(1);
    EXPECT_TRUE(harness.IsShowing("SettingsPanel"));
    ASSERT_TRUE(harness.App().Tap("CloseSettings"));
    harness.App().PressKey(Platform::Key::Back);
    harness.App().RunFrames(2);
    ASSERT_TRUE(harness.App().Tap("Yes"));
    EXPECT_EQ(harness.quitCount, 1);
}

TEST(AppFlow, EveryLoadOfTheMenuLeavesExactlyOneController) {
    AppHarness harness;
    harness.StartFromSplash();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
        EXPECT_EQ(harness.LiveControllers(), 1);
        harness.World().SendMessage("Client", "LoadLevel", std::any(std::string("NewMenu")));
        ASSERT_TRUE(harness.WaitForScene("NewMenu"));
        harness.App().RunFrames(2);
        EXPECT_EQ(harness.LiveControllers(), 1);
        EXPECT_NE(harness.App().Find("ActionWindows"), nullptr);
    }
    // After the picture editor the kept controller is renamed for the reconnect; it goes too.
    harness.Client()->LoadMenuThenOnline();
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    EXPECT_EQ(harness.LiveControllers(), 1);
    EXPECT_EQ(harness.App().Find("Reconnect"), nullptr);
    EXPECT_FALSE(Lettrix::isLoggedIn);
}

TEST(AppFlow, KeepsTheOfflineSettingsAcrossARestart) {
    const std::filesystem::path dir = FreshDataDir("settings");
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        ASSERT_TRUE(harness.App().Tap("Settings"));
        harness.App().RunFrames(2);
        EXPECT_EQ(harness.Label("DifficultyValue"), u"Младенец");
        EXPECT_EQ(harness.Label("TurnTimeValue"), u"Вечность");
        ASSERT_TRUE(harness.App().Tap("DifficultyUp"));
        ASSERT_TRUE(harness.App().Tap("DifficultyUp"));
        ASSERT_TRUE(harness.App().Tap("TurnTimeDown"));
        ASSERT_TRUE(harness.App().Tap("GameTypeUp"));
        EXPECT_EQ(harness.Label("DifficultyValue"), u"Студент");
        harness.App().RunFrames(1);
    }
    AppHarness harness(dir);
    EXPECT_EQ(Lettrix::difficulty, 0);
    harness.StartFromSplash();
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayComputer"));
    EXPECT_EQ(Lettrix::difficulty, 2);
    EXPECT_EQ(Lettrix::turnTime, 300.0f);
    EXPECT_EQ(Lettrix::gameType, 2);
    std::filesystem::remove_all(dir);
}

TEST(AppFlow, KeepsTheSoundSwitchAcrossARestart) {
    const std::filesystem::path dir = FreshDataDir("sound");
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        EXPECT_EQ(harness.App().App().Sound().MasterVolume(), 1.0f);
        EXPECT_FALSE(harness.IsShowing("SoundOff"));
        ASSERT_TRUE(harness.App().Tap("SoundButton"));
        EXPECT_EQ(harness.App().App().Sound().MasterVolume(), 0.0f);
        EXPECT_TRUE(harness.IsShowing("SoundOff"));
        harness.App().RunFrames(1);
    }
    {
        AppHarness harness(dir);
        harness.StartFromSplash();
        EXPECT_EQ(harness.App().App().Sound().MasterVolume(), 0.0f);
        EXPECT_TRUE(harness.IsShowing("SoundOff"));
        ASSERT_TRUE(harness.App().Tap("SoundButton"));
        EXPECT_EQ(harness.App().App().Settings().GetFloat("Volume", -1), 1.0f);
        harness.App().RunFrames(1);
    }
    AppHarness harness(dir);
    harness.StartFromSplash();
    EXPECT_EQ(harness.App().App().Sound().MasterVolume(), 1.0f);
    EXPECT_FALSE(harness.IsShowing("SoundOff"));
    std::filesystem::remove_all(dir);
}

TEST(AppFlow, OpensThePrivacyPolicyAndTheMakersPagesThroughTheOpener) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("PrivacyPolicy"));
    ASSERT_TRUE(harness.App().Tap("OtherGames"));
    const LettrixShell::MakerAddresses addresses = LettrixShell::ShippedMakerAddresses();
    EXPECT_EQ(harness.opened,
              (std::vector<std::string>{LettrixShell::PrivacyPolicyUrl(addresses), addresses.makerStorePage}));
    EXPECT_TRUE(addresses.makerStorePage.ends_with("/games.html"));
    harness.Client()->Rate();
    EXPECT_EQ(harness.opened.back(), addresses.appStorePage);
    EXPECT_EQ(harness.App().App().Settings().GetInt("Lounches", 0), 53);
}

// A link that does not open, because no opener program starts or because it ends without a
// browser, says so on the strip and leaves the address on the clipboard; one that opens does not.
TEST(AppFlow, ALinkThatDoesNotOpenSaysSoAndPutsTheAddressOnTheClipboard) {
    struct Case {
        const char* what;
        const char* button;
        std::optional<int> openerExit;
        bool fails;
    };
    const Case cases[] = {
        {"privacy policy, no opener", "PrivacyPolicy", std::nullopt, true},
        {"privacy policy, no browser", "PrivacyPolicy", 3, true},
        {"other games, no opener", "OtherGames", std::nullopt, true},
        {"other games, no browser", "OtherGames", 4, true},
        {"other games, opened", "OtherGames", 0, false},
    };
    AppHarness harness;
    harness.StartFromSplash();
    harness.App().RunFor(4s);  // the start's own messages are gone from the strip
    // The pages of the server the menu is set to.
    const LettrixShell::MakerAddresses addresses = LettrixShell::ShippedMakerAddresses();
    const std::map<std::string, std::string> addressOf = {{"PrivacyPolicy", LettrixShell::PrivacyPolicyUrl(addresses)},
                                                          {"OtherGames", addresses.makerStorePage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness.App().App().GetClipboard().SetText(u"before");
        harness.Client()->message.SetActive(false);
        harness.linkOpenerExit = c.openerExit;
        ASSERT_TRUE(harness.App().Tap(c.button));
        EXPECT_EQ(harness.opened.back(), addressOf.at(c.button));
        // The opener program's end is seen by the frame loop.
        for (int frame = 0; frame < 300 && !harness.IsShowing("Message"); ++frame) {
            harness.App().RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(harness.IsShowing("Message"), c.fails);
        if (c.fails) {
            EXPECT_EQ(harness.Label("Message/Text"), LettrixShell::linkCopiedMessage);
            EXPECT_EQ(LettrixGame::Utf16ToUtf8(harness.App().App().GetClipboard().Text()), addressOf.at(c.button));
        } else {
            EXPECT_EQ(harness.App().App().GetClipboard().Text(), u"before");
        }
    }
    // Without a clipboard the address is in the message itself.
    harness.World().GetServices().clipboard = nullptr;
    harness.linkOpenerExit = std::nullopt;
    ASSERT_TRUE(harness.App().Tap("PrivacyPolicy"));
    EXPECT_EQ(LettrixGame::Utf16ToUtf8(harness.Label("Message/Text")),
              LettrixGame::Utf16ToUtf8(LettrixShell::linkNotOpenedMessage) + addressOf.at("PrivacyPolicy"));
}

TEST(AppFlow, SharesTheInvitationOnTheClipboardAndTellsThePlayer) {
    AppHarness harness;
    harness.StartFromSplash();
    ASSERT_TRUE(harness.App().Tap("Invite"));
    harness.App().RunFrames(1);
    // The link is the rating page of the server the app is set to.
    const std::u16string invitation =
        u"Приглашаем Вас в игру Леттрикс. Ссылка - " +
        LettrixGame::Utf8ToUtf16(LettrixShell::ShippedMakerAddresses().appStorePage).value();
    EXPECT_TRUE(invitation.ends_with(u"/rate.html"));
    EXPECT_EQ(harness.App().App().GetClipboard().Text(), invitation);
    EXPECT_TRUE(harness.IsShowing("Message"));
    EXPECT_EQ(harness.Label("Message/Text"), LettrixShell::copiedMessage);
    EXPECT_TRUE(harness.opened.empty());

    // Without a clipboard the invitation goes out as a mail link.
    harness.World().GetServices().clipboard = nullptr;
    ASSERT_TRUE(harness.App().Tap("Invite"));
    ASSERT_EQ(harness.opened.size(), 1u);
    EXPECT_EQ(harness.opened[0], LettrixShell::MailtoLink(u"Леттрикс", invitation));
    EXPECT_TRUE(harness.opened[0].starts_with("mailto:?subject=%D0%9B"));
}

// A game on one device shows the left player's name as the user's; the account's own name must
// survive it, in the store and in the record.
TEST(AppFlow, ATwoPlayerGameKeepsTheAccountsStoredName) {
    const std::filesystem::path dir = FreshDataDir("names");
    {
        Platform::SettingsStore seeded(dir / "settings.txt");
        seeded.SetString("UserName", u"Анна");
        seeded.SetString("Player1", u"Вова");
    }
    AppHarness harness(dir);
    harness.StartFromSplash();
    EXPECT_EQ(harness.Label("PlayerName"), u"Анна");
    ASSERT_TRUE(harness.StartOfflineGameFromMenu("PlayTogether"));
    EXPECT_EQ(Lettrix::userName, u"Вова");
    EXPECT_EQ(harness.Label("Player1/Name"), u"Вова");

    // The profile is saved while the game is on the board (as a table start does).
    harness.Client()->SaveUserInfo();
    EXPECT_EQ(harness.App().App().Settings().GetString("UserName"), u"Анна");

    ASSERT_TRUE(harness.App().Tap("Surrender"));
    ASSERT_TRUE(GameTests::AnswerQuestion(harness.App(), true));
    harness.App().RunFrames(3);
    ASSERT_TRUE(harness.App().Tap("OKToMenu"));
    ASSERT_TRUE(harness.WaitForScene("NewMenu"));
    harness.App().RunFrames(2);
    EXPECT_EQ(Lettrix::userName, u"Анна");
    EXPECT_EQ(harness.App().App().Settings().GetString("UserName"), u"Анна");
    EXPECT_EQ(harness.Label("PlayerName"), u"Анна");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ClientTests
