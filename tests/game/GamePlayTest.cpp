// Whole games on the game screen, played through the pointer: every move of the person is one
// the word engine finds, entered by clicking the cell, the key and each cell of the word; the
// game-over window's account of the words and points agrees with what was played.
#include "GameTestApp.h"

#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "platform/GameObject.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::ParseNumber;

struct KeptTries {
    Lettrix::Tree root, invRoot;
    std::optional<std::u16string> dict;
};

// The tries take a while to build; the tests of this program keep them across games.
void ResetKeepingTries() {
    const bool hasTries = Lettrix::root.str().has_value();
    KeptTries saved{Lettrix::root, Lettrix::invRoot, Lettrix::dict};
    Lettrix::Reset();
    if (hasTries) {
        Lettrix::root = saved.root;
        Lettrix::invRoot = saved.invRoot;
        Lettrix::dict = saved.dict;
    }
}

class GamePlay : public ::testing::Test {
protected:
    void Start(int32_t mode, int32_t difficulty) {
        ResetKeepingTries();
        Lettrix::gameMode = mode;
        LettrixScreens::RegisterGameScreen(app_.GetWorld());
        app_.LoadScene(LettrixScreens::gameScene);
        Lettrix::difficulty = difficulty;
        app_.RunFrames(1);
        app_.RunFor(std::chrono::seconds(2));
    }

    // Plays the engine's move for the side to move until the game-over window is up.
    int PlayToTheEnd() {
        int moves = 0;
        while (driver_.WaitForOwnMove()) {
            const std::optional<LettrixGame::Turn> move = Lettrix::GetTurn();
            if (!move) break;
            driver_.PlayMove(*move);
            if (HasFatalFailure()) return moves;
            ++moves;
            if (moves > 40) break;
        }
        app_.RunFrames(2);
        return moves;
    }

    int32_t Score(std::string_view label) { return ParseNumber(driver_.Label(label)); }

    Platform::HeadlessApp app_{Platform::FakeClock{}, 7, SmallHeadless()};
    GameDriver driver_{app_};
};

int ShownResult(Platform::HeadlessApp& app) {
    Platform::GameObject* window = app.Find("GameOver");
    if (window == nullptr || !window->ActiveSelf()) return -1;
    for (std::size_t k = 0; k < 6; ++k)
        if (window->Child(k)->ActiveSelf()) return static_cast<int>(k);
    return -1;
}

TEST_F(GamePlay, AgainstTheComputerAtEachEndOfTheScaleToTheGameOverWindow) {
    for (const int32_t difficulty : {Difficulty::Infant, Difficulty::Master, Difficulty::Grandmaster}) {
        SCOPED_TRACE(difficulty);
        Lettrix::win = 0;
        Start(GameMode::AgainstComputer, difficulty);
        const int32_t winsBefore = Lettrix::win, lossesBefore = Lettrix::defeat;
        const int moves = PlayToTheEnd();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(moves, 3);
        ASSERT_TRUE(driver_.GameScreen().IsGameOverShown());
        const int32_t left = Score("PlayerScores"), right = Score("BotScores");
        const int32_t expected =
            left == right ? GameOverStatus::Draw : (left > right ? GameOverStatus::Won : GameOverStatus::Lost);
        EXPECT_EQ(Lettrix::gameOverStatus, expected);
        // The window names the result; experience and the series follow it.
        const bool isWon = expected == GameOverStatus::Won, isLost = expected == GameOverStatus::Lost;
        EXPECT_EQ(ShownResult(app_), isWon ? 1 : (isLost ? 0 : 5));
        EXPECT_EQ(Lettrix::win, winsBefore + (isWon ? 1 : 0));
        EXPECT_EQ(Lettrix::defeat, lossesBefore + (isLost ? 1 : 0));
        EXPECT_EQ(Lettrix::userExp, isWon ? 10 : 0);
        EXPECT_EQ(driver_.Label("PlayerWins"), LettrixGame::NumberText(Lettrix::win));
        // Every accepted word is in the lists, and nobody can move any more.
        EXPECT_EQ(LettrixGame::CountLineFeeds(driver_.Label("PlayerWords")) +
                      LettrixGame::CountLineFeeds(driver_.Label("BotWords")),
                  Lettrix::lastWord);
        EXPECT_FALSE(Lettrix::GetTurn().has_value());
        // The window's account agrees with the moves: each side's words without the skips, and
        // points that add up to the side's score.
        const auto withoutSkips = [](std::u16string list) {
            std::u16string words;
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t end = list.find(u'\n', at);
                const std::u16string line = list.substr(at, end - at);
                if (line != u"...") words += (words.empty() ? u"" : u"\n") + line;
                at = end + 1;
            }
            return words.empty() ? std::u16string(u"—") : words;
        };
        const auto total = [](const std::u16string& points) {
            int32_t sum = 0;
            for (std::size_t at = 0; at < points.size();) {
                const std::size_t end = std::min(points.find(u'\n', at), points.size());
                const std::u16string line = points.substr(at, end - at);
                const bool isSigned = line.starts_with(u"−") || line.starts_with(u"+");
                sum += (line.starts_with(u"−") ? -1 : 1) * ParseNumber(isSigned ? line.substr(1) : line);
                at = end + 1;
            }
            return sum;
        };
        EXPECT_EQ(driver_.Label("LeftWords"), withoutSkips(driver_.Label("PlayerWords")));
        EXPECT_EQ(driver_.Label("RightWords"), withoutSkips(driver_.Label("BotWords")));
        EXPECT_EQ(total(driver_.Label("LeftPoints")), left);
        EXPECT_EQ(total(driver_.Label("RightPoints")), right);
        EXPECT_EQ(driver_.Label("FinalScores"),
                  LettrixGame::NumberText(left) + u" : " + LettrixGame::NumberText(right));
    }
}

}  // namespace
}  // namespace GameTests
