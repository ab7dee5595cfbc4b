// An offline game kept in the data folder: the file reads back as it was written and a damaged
// one is refused; a game on the board is kept after every move, continues where it stood, and
// is forgotten once it ends.
#include "TinyBoard.h"

#include "game/SavedGame.h"

#include "platform/DataFolder.h"

#include <gtest/gtest.h>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::SavedGame;
using LettrixGame::Turn;

SavedGame SampleGame() {
    SavedGame game;
    game.gameMode = GameMode::TwoOnOneDevice;
    game.gameType = GameType::WithBonuses;
    game.difficulty = Difficulty::Master;
    game.turnTime = TurnTime::TwoMinutes;
    game.field = LettrixGame::Grid<char16_t>(5, 5, u' ');
    for (int32_t x = 0; x < 5; ++x) game.field(x, 2) = u"слово"[x];
    game.field(2, 3) = u'м';
    game.bonuses = LettrixGame::Grid<int32_t>(5, 5, BonusKind::None);
    game.bonuses(0, 0) = BonusKind::MinusThree;
    game.bonuses(4, 4) = BonusKind::DoubleWord;
    game.words = {u"слово", u"ом"};
    game.moves = {{true, u"ом", -1}, {false, u"...", std::nullopt}};
    game.isLeftToMove = true;
    game.leftName = u"Аня 100%";
    game.rightName = u"Борис";
    game.leftScore = -1;
    game.rightScore = 0;
    game.wins = 2;
    game.defeats = 1;
    return game;
}

TEST(SavedGame, ReadsBackWhatItWrites) {
    const SavedGame game = SampleGame();
    const std::string text = LettrixGame::FormatSavedGame(game);
    EXPECT_NE(text.find("слово"), std::string::npos);
    EXPECT_EQ(LettrixGame::ParseSavedGame(text), game);
    SavedGame grandmaster = game;
    grandmaster.difficulty = Difficulty::Grandmaster;
    EXPECT_EQ(LettrixGame::ParseSavedGame(LettrixGame::FormatSavedGame(grandmaster)), grandmaster);
}

TEST(SavedGame, RefusesAFileThatDoesNotDescribeAPlayableGame) {
    const std::string good = LettrixGame::FormatSavedGame(SampleGame());
    const auto replaced = [&](std::string_view what, std::string_view with) {
        std::string text = good;
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        if (at != std::string::npos) text.replace(at, what.size(), with);
        return text;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"cut off", good.substr(0, good.size() - 5)},
        {"an online game", replaced("i Mode 2", "i Mode 0")},
        {"a letter outside the alphabet", replaced("слово", "слoво")},  // a Latin "o"
        {"a short row", replaced("../.", "./.")},
        {"a bonus kind beyond the seven", replaced("6", "7")},
        {"a strength beyond the five", replaced("i Difficulty 3", "i Difficulty 5")},
        {"a move without its side", replaced("L%20-1", "X%20-1")},
        {"a missing key", replaced("i Wins 2\n", "")},
        {"not a settings file", "Mode=2\n"},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(LettrixGame::ParseSavedGame(text), std::nullopt) << name;
}

TEST(SavedGame, AGameOnTheBoardIsKeptAfterEachMoveAndContinuesWhereItStood) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, SmallHeadless());
    const Platform::DataFolder& folder = *app.GetWorld().GetServices().dataFolder;
    GameDriver driver(app);
    StartTinyGame(app, GameMode::TwoOnOneDevice);
    driver.PlayMove(Turn{u'м', 2, 3, u"ом"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The right side places a letter and is interrupted before OK: that letter is no part of it.
    ASSERT_TRUE(driver.ClickCell({4, 3}));
    app.RunFrames(8);
    ASSERT_TRUE(driver.ClickKey(u'м'));
    app.RunFrames(8);
    std::optional<SavedGame> kept = LettrixGame::LoadSavedGame(folder);
    ASSERT_TRUE(kept.has_value()) << "kept as it goes, not only at the end";
    EXPECT_EQ(kept->words, (std::vector<std::u16string>{u"слово", u"ом"}));
    EXPECT_FALSE(kept->isLeftToMove);
    EXPECT_EQ(kept->field(4, 3), u' ');

    // The app goes (the screen with it) and comes back with the kept game.
    Lettrix::Reset();
    Lettrix::dict = *TinyWordList();
    Lettrix::gameMode = GameMode::TwoOnOneDevice;
    LettrixGame::RequestResume(*kept);
    app.LoadScene(LettrixScreens::gameScene);
    driver.GameScreen().dictionary = TinyWordList();
    app.RunFor(std::chrono::seconds(2));
    EXPECT_EQ((*Lettrix::field)(2, 3), u'м');
    EXPECT_EQ((*Lettrix::field)(4, 3), u' ');
    EXPECT_EQ(Lettrix::lastWord, 1);
    EXPECT_EQ(driver.Label("PlayerWords"), u"ом\n");
    EXPECT_EQ(driver.Label("PlayerScores"), u"2");
    EXPECT_FALSE(driver.GameScreen().isPlayerTurn);
    EXPECT_EQ(driver.Label("Status"), u"Ходит Правый");
    // It plays on to its end, and an ended game is not kept.
    driver.PlayMove(*Lettrix::GetTurn());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.RunFrames(2);
    ASSERT_TRUE(driver.GameScreen().IsGameOverShown());
    EXPECT_EQ(driver.Label("RightWords"), u"во");
    EXPECT_FALSE(folder.Exists(LettrixGame::savedGameFile));
}

}  // namespace
}  // namespace GameTests
