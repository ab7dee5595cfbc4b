// The player's word check, the start word and the rank names, on the shared record.
#include "engine/Lettrix.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

using Testing::BoardFromRows;
using Testing::SetUsedWords;

class WordRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Lettrix::Reset(); }
    void TearDown() override { Lettrix::Reset(); }
};

TEST_F(WordRulesTest, CheckPlayerTurnAcceptsOnlyWholeUnusedLines) {
    Lettrix::dict = u"кот\nкотлета\nток\nдом";  // the last line has no line feed
    SetUsedWords({u"книга", u"ток"});
    const std::vector<std::pair<std::u16string, int32_t>> cases = {
        {u"кот", 1},      {u"котлета", 1}, {u"дом", 1},  // an unterminated last line still counts
        {u"ток", 0},                                     // in the list, but already played
        {u"книга", 0},                                   // the start word counts as played
        {u"ко", 0},                                      // the start of a line
        {u"отлета", 0},                                  // the end of a line
        {u"кот\nток", 0},                                // two lines
        {u"Кот", 0},                                     // the comparison is exact
        {u"", 0},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(Lettrix::CheckPlayerTurn(word), expected) << Utf16ToUtf8(word);
}

TEST_F(WordRulesTest, StartWordIsTheFirstFittingLineUnlessADrawOfOneReplacesIt) {
    Lettrix::dict = u"кот\nкнига\nрыба\nлампа\nсолнце\nвесна\n";
    std::vector<std::pair<int32_t, int32_t>> draws;
    auto drawing = [&](int32_t result) {
        return [&draws, result](int32_t first, int32_t last) {
            draws.emplace_back(first, last);
            return result;
        };
    };
    Lettrix::field.emplace(5, 5, u' ');
    EXPECT_EQ(Lettrix::AddStartWord(5, drawing(0)), u"книга");
    // One draw of 0..499 for each fitting line after the first.
    EXPECT_EQ(draws, (std::vector<std::pair<int32_t, int32_t>>{{0, 499}, {0, 499}}));
    EXPECT_EQ(*Lettrix::field, BoardFromRows(u"...../...../книга/...../....."));

    Lettrix::field.emplace(5, 5, u' ');
    EXPECT_EQ(Lettrix::AddStartWord(5, drawing(1)), u"весна");
    EXPECT_EQ(*Lettrix::field, BoardFromRows(u"...../...../весна/...../....."));

    // The first line is always taken when it is the only one of its length.
    Lettrix::dict = u"книга\nкот\n";
    EXPECT_EQ(Lettrix::AddStartWord(5, drawing(1)), u"книга");
    EXPECT_EQ(Lettrix::AddStartWord(5), u"книга");
}

TEST_F(WordRulesTest, NoWordOfTheLengthGivesNoStartWordAndLeavesTheBoard) {
    Lettrix::dict = u"кот\nрыба\nсолнце\n";
    Lettrix::field.emplace(5, 5, u' ');
    EXPECT_EQ(Lettrix::AddStartWord(5), std::nullopt);
    EXPECT_EQ(*Lettrix::field, Grid<char16_t>(5, 5, u' '));
    Lettrix::dict.reset();
    EXPECT_EQ(Lettrix::AddStartWord(5), std::nullopt);
}

TEST(RankTest, ThresholdsBelongToTheHigherRank) {
    const std::vector<std::pair<int32_t, std::u16string>> cases = {
        {-5, u"Новичок"}, {0, u"Новичок"},  {49, u"Новичок"}, {50, u"Умник"},  {109, u"Умник"},        {110, u"Эрудит"},
        {179, u"Эрудит"}, {180, u"Знаток"}, {259, u"Знаток"}, {260, u"Гений"}, {2147483647, u"Гений"},
    };
    for (const auto& [exp, rank] : cases) EXPECT_EQ(Lettrix::GetRank(exp), rank) << exp;
}

}  // namespace
}  // namespace LettrixGame
