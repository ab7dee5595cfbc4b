// The kept games' file: a round trip, a damaged game dropped alone, the newest kept first and
// only the last ones kept.
#include "game/GameRecord.h"

#include "engine/Scoring.h"
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace LettrixGame {
namespace {

// A small finished online game whose parts agree with each other, as the parser checks moves
// against the board. Only the left name varies, so a test can tell which record it got back.
GameRecord SampleRecord(std::u16string left) {
    GameRecord record;
    record.gameMode = GameMode::Online;
    record.endedAt = 1766600000;
    record.leftName = std::move(left);
    record.rightName = u"Вера Павловна";
    record.leftScore = 5;
    record.rightScore = 2;
    record.startField = Grid<char16_t>(5, 5, u' ');
    // Lays "слово" along the row y = 2, which puts "о" at (2, 2) and (4, 2), right beside the
    // cells the moves below use.
    for (int32_t x = 0; x < 5; ++x) record.startField(x, 2) = u"слово"[x];
    record.startBonuses = Grid<int32_t>(5, 5, BonusKind::None);
    record.startWords = {u"слово"};
    // A copy, so that the bonus is there for the moves while the starting board stays without one.
    Grid<int32_t> bonuses = record.startBonuses;
    bonuses(4, 3) = BonusKind::PlusThree;
    record.moves.push_back(MoveOf(false, Turn{u'м', 2, 3, u"ом"}, 2, bonuses));
    // A skip has no letter, no real cell (x is -1) and no points.
    record.moves.push_back(MoveOf(true, Turn{u' ', -1, 0, u"..."}, std::nullopt, bonuses));
    // "во" is worth 2 and the bonus on (4, 3) adds 3, which makes the left score of 5.
    record.moves.push_back(MoveOf(true, Turn{u'в', 4, 3, u"во"}, 5, bonuses));
    return record;
}

TEST(GameRecords, SurviveTheirFileAndADamagedGameIsDroppedAlone) {
    const std::vector<GameRecord> records = {SampleRecord(u"Аня"), SampleRecord(u"Боря\nс переводом строки")};
    const std::string text = FormatGameRecords(records);
    std::vector<GameRecord> parsed = ParseGameRecords(text);
    ASSERT_EQ(parsed.size(), 2u) << text;
    EXPECT_EQ(parsed[0], records[0]);
    // The file is read by lines, so a line break inside a name is written as a space.
    EXPECT_EQ(parsed[1].leftName, u"Боря с переводом строки");
    EXPECT_TRUE(parsed[0].moves[1].IsSkip());

    struct Damage {
        std::string from, to;
    };
    // Both games contain these texts, and find returns the first match, so the damage always lands
    // in the first game and the second must survive.
    const std::vector<Damage> damages = {
        {"move R 2 м 2 3", "move R 2 м 2 9"},  // off the board
        {"move L 5 в 4 3", "move L 5 в 2 3"},  // onto a taken cell
        {"move R 2 м", "move R x м"},          // points not a number
        {"field ...../.....", "field ..../....."},
        {" ом\n", " о1\n"},  // not a word
        {"scores 5 2", "scores 5"},
    };
    for (const Damage& damage : damages) {
        std::string damaged = text;
        const std::size_t at = damaged.find(damage.from);
        // Stops the test if the file's format changes, as the damage would then not be applied.
        ASSERT_NE(at, std::string::npos) << damage.from;
        damaged.replace(at, damage.from.size(), damage.to);
        parsed = ParseGameRecords(damaged);
        ASSERT_EQ(parsed.size(), 1u) << damage.to;
        EXPECT_EQ(parsed[0].leftName, u"Боря с переводом строки") << damage.to;
    }
    EXPECT_TRUE(ParseGameRecords(text.substr(0, text.size() - 4)).size() == 1u) << "a game cut short is dropped";
}

TEST(GameRecords, KeepTheNewestFirstAndOnlyTheLastOnes) {
    // The process id keeps test programs running side by side out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("lettrix-records-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const Platform::DataFolder folder(root);
    EXPECT_TRUE(LoadGameRecords(folder).empty());
    for (std::size_t k = 0; k < keptGameRecords + 2; ++k)
        ASSERT_TRUE(
            StoreGameRecord(folder, SampleRecord(u"Игрок " + std::u16string(1, static_cast<char16_t>(u'а' + k)))));
    const std::vector<GameRecord> kept = LoadGameRecords(folder);
    ASSERT_EQ(kept.size(), keptGameRecords);
    // Names count up from "а". "л" is the twelfth letter stored, so with 10 games kept "а" and "б"
    // fall out and "в" is the oldest left. Another limit needs other letters here.
    EXPECT_EQ(kept.front().leftName, u"Игрок л");
    EXPECT_EQ(kept.back().leftName, u"Игрок в");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace LettrixGame
