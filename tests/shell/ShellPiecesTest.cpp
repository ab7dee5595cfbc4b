// The splash, the sound switch, named effects and the share stand-in, in the headless harness.
#include "shell/MakerAddresses.h"
#include "shell/Share.h"
#include "shell/SoundOnOff.h"
#include "shell/SoundsScript.h"
#include "shell/Splash.h"
#include "shell/SplashScreen.h"

#include "engine/ContentFiles.h"
#include "engine/Utf.h"

#include "platform/Audio.h"
#include "platform/Clipboard.h"
#include "platform/HeadlessApp.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using namespace std::chrono_literals;
using namespace Platform;

// Runs the shell's components inside a HeadlessApp, moving it on with RunFrames and RunFor. The
// tests build small objects by hand or load a scene, call a component directly or through
// SendMessage, and read the effect back from the world or from services such as sound and
// settings. Small() gives them a common set-up that writes no log file; the sound switch test adds
// a data folder to it so that two apps can share saved settings.
AppOptions Small() {
    AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    options.width = 270;
    options.height = 480;
    options.logsToFile = false;
    return options;
}

TEST(Splash, LoadsTheMenuAfterFiveSecondsAndNothingBefore) {
    HeadlessApp app(FakeClock{}, 1, Small());
    LettrixShell::RegisterSplashScreen(app.GetWorld());
    app.GetWorld().RegisterScene("NewMenu", [](World& world) { world.CreateObject("MenuMarker"); });
    app.LoadScene("Splash");
    // The two runs bracket the five seconds: 4.95 s is still the splash, 5.05 s in total is the
    // menu.
    app.RunFor(4.95s);
    EXPECT_EQ(app.ActiveScene(), "Splash");
    app.RunFor(0.1s);
    EXPECT_EQ(app.ActiveScene(), "NewMenu");
    EXPECT_NE(app.Find("MenuMarker"), nullptr);
}

// The clip list is chosen for its edge cases: a bare "Win" beside "Win0" and "Win1", to show that
// it is passed over, and "Click" twice, to show that every match plays.
struct SoundsTest : ::testing::Test {
    void SetUp() override {
        GameObject& holder = app.GetWorld().CreateObject("Sounds");
        script = &holder.AddComponent<LettrixShell::SoundsScript>();
        for (const char* name : {"Win", "Win0", "Win1", "Click", "Click"}) {
            GameObject& element = holder.CreateChild(name);
            AudioSource& source = element.AddComponent<AudioSource>();
            // Four silent samples are enough, as the tests look only at play counts and clip
            // names.
            const std::int16_t samples[4] = {};
            source.clip = app.App().Sound().FromSamples(name, samples, 8000);
            script->audioClips.push_back(&element);
        }
        app.RunFrames(1);
    }
    std::size_t Plays() { return app.App().Sound().PlayCount(); }
    HeadlessApp app{FakeClock{}, 3, Small()};
    LettrixShell::SoundsScript* script = nullptr;
};

TEST_F(SoundsTest, WinPlaysOneOfTheTwoWinningEffectsNeverTheBareName) {
    std::set<std::string> heard;
    // The choice varies from call to call, so it is repeated until both effects are bound to turn
    // up: at even odds, 40 draws would miss one of them about once in 2^39 runs.
    for (int k = 0; k < 40; ++k) {
        const std::size_t before = Plays();
        script->PlaySound("Win");
        // Checked before LastPlayed is read; had nothing played, that would still name the effect
        // of an earlier round.
        ASSERT_EQ(Plays(), before + 1);
        heard.insert(app.App().Sound().LastPlayed());
    }
    EXPECT_EQ(heard, (std::set<std::string>{"Win0", "Win1"}));
}

TEST_F(SoundsTest, EveryElementOfTheNamePlaysAndAnUnknownNameNone) {
    const std::size_t before = Plays();
    script->PlaySound("Click");
    EXPECT_EQ(Plays(), before + 2);
    script->PlaySound("Fanfare");
    EXPECT_EQ(Plays(), before + 2);
    // The argument is wrapped as a std::string because std::any gives a value back only as its
    // exact type, and a bare literal would be stored as const char*.
    app.GetWorld().SendMessage("Sounds", "PlaySound", std::any(std::string("Win0")));
    EXPECT_EQ(Plays(), before + 3);
}

TEST(SoundOnOff, AFirstStartPlaysAtFullVolumeAndSoundOffSilencesTheNextStart) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lettrix-shell-sound-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left by an earlier process with the same
    // id must go, or this would not be a first start.
    std::filesystem::remove_all(dir);
    const auto build = [](HeadlessApp& app, GameObject*& indicator) {
        GameObject& holder = app.GetWorld().CreateObject("Switch");
        indicator = &holder.CreateChild("SoundOff");
        holder.AddComponent<LettrixShell::SoundOnOff>().soundOff = indicator;
        app.RunFrames(1);
    };
    {
        AppOptions options = Small();
        options.dataDir = dir;
        HeadlessApp app(FakeClock{}, 1, options);
        GameObject* indicator = nullptr;
        build(app, indicator);
        EXPECT_EQ(app.App().Sound().MasterVolume(), 1.0f);
        EXPECT_FALSE(indicator->ActiveSelf());
        app.GetWorld().SendMessage("Switch", "SoundOff");
        EXPECT_EQ(app.App().Sound().MasterVolume(), 0.0f);
        // The fallback of -1 tells a missing setting apart from a saved volume of 0.
        EXPECT_EQ(app.App().Settings().GetFloat("Volume", -1), 0.0f);
    }
    // The first app is destroyed at the end of its block, so this one can learn of the silence
    // only through the shared data folder.
    AppOptions options = Small();
    options.dataDir = dir;
    HeadlessApp app(FakeClock{}, 1, options);
    GameObject* indicator = nullptr;
    build(app, indicator);
    EXPECT_EQ(app.App().Sound().MasterVolume(), 0.0f);
    EXPECT_TRUE(indicator->ActiveSelf());
    std::filesystem::remove_all(dir);
}

TEST(Share, TheMailLinkCarriesSubjectAndTextAsUtf8) {
    // Д is U+0414, in UTF-8 the bytes D0 94. The & and = must be escaped too, or a mail program
    // would take "c=d" for a further field of the link.
    EXPECT_EQ(LettrixShell::MailtoLink(u"Да", u"a b&c=d"), "mailto:?subject=%D0%94%D0%B0&body=a%20b%26c%3Dd");
}

TEST(Share, WithoutClipboardOrOpenerThereIsNoShareTool) {
    HeadlessApp app(FakeClock{}, 1, Small());
    // Shows that a tool is found while the services are there, so the null below is due to their
    // removal.
    EXPECT_NE(LettrixShell::FindSharePluginClass(app.GetWorld()), nullptr);
    app.GetWorld().GetServices().clipboard = nullptr;
    app.GetWorld().GetServices().urlOpener = nullptr;
    EXPECT_EQ(LettrixShell::FindSharePluginClass(app.GetWorld()), nullptr);
    GameObject& holder = app.GetWorld().CreateObject("Share");
    LettrixShell::Share& share = holder.AddComponent<LettrixShell::Share>();
    app.RunFrames(1);
    share.ShareButton();  // nothing to share through: only the log hears of it
    EXPECT_EQ(share.content, u"Приглашаем Вас в игру Леттрикс. Ссылка - " +
                                 LettrixGame::Utf8ToUtf16(LettrixShell::ShippedMakerAddresses().appStorePage).value());
}

}  // namespace
