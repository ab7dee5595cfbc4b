// The settings panel: the values it steps through, their texts, and that what is chosen is
// stored and shown again by a new process on the same data folder.
#include "TinyBoard.h"

#include "game/GameSettings.h"

#include "platform/SettingsStore.h"
#include "platform/TextField.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;

// The process id in the name keeps test runs going on at the same time out of each other's folder.
// An id can come round again, so whatever an earlier run left under the same name is removed
// before the folder is created, and the caller gets an empty one.
std::filesystem::path FreshFolder(const std::string& name) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("lettrix-game-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs `body` in a child process (a fresh app, as after a restart); its exit status is the
// number of failed checks.
int InChildProcess(const std::function<int()>& body) {
    // The child gets its own copy of memory, static fields of Lettrix included, so nothing it sets
    // reaches the parent or a later child; only files pass between them. A gtest failure recorded
    // in the child would be lost with it, which is why the bodies count their failures and return
    // the number.
    const pid_t child = ::fork();
    // _Exit ends the child on the spot: it must not return into the test runner and go on with the
    // parent's remaining tests, nor run the parent's exit handlers a second time.
    if (child == 0) std::_Exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status. It is reported as 100, so that a crash is not
    // taken for zero failures.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The results of the taps are dropped, so a button that was not found shows up only in the
// caller's later checks. The panel is reached through the menu, with two frames after each tap.
void OpenSettings(Platform::HeadlessApp& app) {
    app.Tap("MenuButton");
    app.RunFrames(2);
    app.Tap("SettingsButton");
    app.RunFrames(2);
}

// The row name is a prefix: "Difficulty" reads the label of "DifficultyValue". The result of Find
// is used unchecked, so the panel has to be open and the row has to exist.
std::u16string Shown(Platform::HeadlessApp& app, std::string_view row) {
    return app.Find(std::string(row) + "Value")->GetComponent<Platform::TextLabel>()->text;
}

// Every test starts on the open panel of its own app. Lettrix is static and outlives the app, so
// the tests rely on the Reset inside StartTinyGame to drop what the test before them chose.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        StartTinyGame(app_, GameMode::AgainstComputer);
        OpenSettings(app_);
    }
    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
};

TEST_F(Settings, AFreshInstallShowsTheDefaults) {
    // StartTinyGame left Lettrix::gameType at WithoutBonuses, yet the text with bonuses is
    // expected: the panel has to show the settings' default, not the value the tiny game was
    // given.
    EXPECT_EQ(Shown(app_, "GameType"), u"5x5 с бонусами");
    EXPECT_EQ(Shown(app_, "Difficulty"), u"Младенец");
    EXPECT_EQ(Shown(app_, "TurnTime"), u"Вечность");
    EXPECT_EQ(app_.Find("Player1Field")->GetComponent<Platform::TextField>()->Text(), u"Левый");
    EXPECT_EQ(app_.Find("Player2Field")->GetComponent<Platform::TextField>()->Text(), u"Правый");
    // The default name is also stored, not just shown in the field.
    EXPECT_TRUE(app_.App().Settings().HasKey("Player1"));
}

TEST_F(Settings, TheArrowsStepThroughTheValues) {
    // The strengths form a ring. Down from Infant (0) wraps to Grandmaster (4) and then gives
    // Master (3); two steps up pass Grandmaster and return to Infant. The loop below then goes
    // once round all five.
    ASSERT_TRUE(app_.Tap("DifficultyDown"));
    EXPECT_EQ(Shown(app_, "Difficulty"), u"Гроссмейстер");
    EXPECT_EQ(Lettrix::difficulty, Difficulty::Grandmaster);
    EXPECT_EQ(app_.App().Settings().GetInt("Difficulty"), Difficulty::Grandmaster);
    ASSERT_TRUE(app_.Tap("DifficultyDown"));
    EXPECT_EQ(Shown(app_, "Difficulty"), u"Магистр");
    EXPECT_EQ(Lettrix::difficulty, Difficulty::Master);
    ASSERT_TRUE(app_.Tap("DifficultyUp"));
    ASSERT_TRUE(app_.Tap("DifficultyUp"));
    EXPECT_EQ(Shown(app_, "Difficulty"), u"Младенец");
    for (const char16_t* expected : {u"Школьник", u"Студент", u"Магистр", u"Гроссмейстер", u"Младенец"}) {
        ASSERT_TRUE(app_.Tap("DifficultyUp"));
        EXPECT_EQ(Shown(app_, "Difficulty"), expected);
    }
    // Three values form this ring: down from unlimited gives 5 minutes, 2 minutes and unlimited
    // again. One step up from there has to land on 2 minutes, the opposite way round.
    for (const char16_t* expected : {u"5 минут", u"2 минуты", u"Вечность"}) {
        ASSERT_TRUE(app_.Tap("TurnTimeDown"));
        EXPECT_EQ(Shown(app_, "TurnTime"), expected);
    }
    ASSERT_TRUE(app_.Tap("TurnTimeUp"));
    EXPECT_EQ(Lettrix::turnTime, TurnTime::TwoMinutes);
    ASSERT_TRUE(app_.Tap("GameTypeUp"));
    EXPECT_EQ(Shown(app_, "GameType"), u"5x5 без бонусов");
    EXPECT_EQ(app_.App().Settings().GetInt("GameType"), GameType::WithoutBonuses);
    ASSERT_TRUE(app_.Tap("GameModeUp"));
    EXPECT_EQ(Lettrix::gameMode, GameMode::TwoOnOneDevice);
}

// The numbers stored before the fifth strength existed mean what they meant; a number that no
// strength has falls back to the default.
TEST_F(Settings, StoredStrengthsOfEveryVersionAreReadBack) {
    // 5 is the first number past the last strength and -1 the first below the range; both become
    // Infant, as 99 does.
    const std::vector<std::pair<int, int32_t>> cases = {
        {0, Difficulty::Infant},      {1, Difficulty::Schoolboy}, {2, Difficulty::Student}, {3, Difficulty::Master},
        {4, Difficulty::Grandmaster}, {5, Difficulty::Infant},    {-1, Difficulty::Infant}, {99, Difficulty::Infant},
    };
    for (const auto& [stored, expected] : cases) {
        app_.App().Settings().SetInt("Difficulty", stored);
        // Setting Student first means that an Infant result comes from this load and is not left
        // over from the case before.
        Lettrix::difficulty = Difficulty::Student;
        LettrixGame::LoadStoredGameSettings(app_.GetWorld());
        EXPECT_EQ(Lettrix::difficulty, expected) << "stored " << stored;
    }
}

// TurnTime::Online is not among the three values the arrows go through, so neither arrow may
// replace it with one of them.
TEST_F(Settings, AnOnlineMoveTimeIsLeftAloneByTheTimeArrows) {
    Lettrix::turnTime = TurnTime::Online;
    ASSERT_TRUE(app_.Tap("TurnTimeUp"));
    ASSERT_TRUE(app_.Tap("TurnTimeDown"));
    EXPECT_EQ(Lettrix::turnTime, TurnTime::Online);
}

// The two child processes share nothing but the data folder: the first makes the choices, the
// second has to find them. The parent creates the folder before the first fork and removes it
// after the second child has ended.
TEST(SettingsAfterRestart, AreStoredAndShownAgainByANewProcess) {
    const std::filesystem::path data = FreshFolder("settings");
    const int chooseFailures = InChildProcess([&] {
        Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless(data));
        StartTinyGame(app, GameMode::AgainstComputer);
        OpenSettings(app);
        int failures = 0;
        // Two steps up from Infant give Student, the strength the second process expects. The two
        // taps count as one check.
        failures += app.Tap("DifficultyUp") && app.Tap("DifficultyUp") ? 0 : 1;
        failures += app.Tap("TurnTimeDown") ? 0 : 1;
        failures += app.Tap("GameTypeUp") ? 0 : 1;
        failures += app.Tap("Player2Field") ? 0 : 1;
        // The default name "Правый" has six letters, so six backspaces empty the field before the
        // new name is typed.
        for (int k = 0; k < 6; ++k) app.PressKey(Platform::Key::Backspace);
        app.Type(u"Вера");
        app.PressKey(Platform::Key::Enter);
        app.RunFrames(2);
        return failures;
    });
    ASSERT_EQ(chooseFailures, 0);
    const int showFailures = InChildProcess([&] {
        Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless(data));
        // StartTinyGame is not used here: it sets turnTime and gameType after loading the scene,
        // which would overwrite the stored values that the first check reads.
        Lettrix::Reset();
        Lettrix::dict = *TinyWordList();
        LettrixScreens::RegisterGameScreen(app.GetWorld());
        app.LoadScene(LettrixScreens::gameScene);
        int failures = 0;
        // The game started without the menu already plays with the stored settings.
        failures += Lettrix::difficulty == Difficulty::Student && Lettrix::turnTime == TurnTime::FiveMinutes &&
                            Lettrix::gameType == GameType::WithoutBonuses
                        ? 0
                        : 1;
        app.Find("Game")->GetComponent<LettrixGame::Game>()->dictionary = TinyWordList();
        app.RunFrames(30);
        OpenSettings(app);
        failures += Shown(app, "Difficulty") == u"Студент" ? 0 : 1;
        failures += Shown(app, "TurnTime") == u"5 минут" ? 0 : 1;
        failures += Shown(app, "GameType") == u"5x5 без бонусов" ? 0 : 1;
        failures += app.Find("Player2Field")->GetComponent<Platform::TextField>()->Text() == u"Вера" ? 0 : 1;
        // The second player's stored name has to reach the game's record too, not just the text
        // field.
        failures += Lettrix::opponentName == u"Вера" ? 0 : 1;
        return failures;
    });
    EXPECT_EQ(showFailures, 0);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace GameTests
