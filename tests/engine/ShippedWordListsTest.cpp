// The two word lists the app ships: their format, and the relation between them that the game
// relies on (every word the computer plays is accepted from the player).
#include "engine/ContentFiles.h"
#include "engine/Utf.h"
#include "engine/WordListFile.h"
#include "engine/WordListText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

std::vector<std::u16string> Lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(ShippedWordListsTest, AreWellFormedAndTheComputersListIsASortedSubset) {
    const WordListLoad bot = LoadWordList(ContentPath(botWordListFile));
    const WordListLoad full = LoadWordList(ContentPath(fullWordListFile));
    ASSERT_TRUE(bot.text) << bot.error;
    ASSERT_TRUE(full.text) << full.error;
    EXPECT_EQ(full.text->back(), u'\n');

    const std::vector<std::u16string> botWords = Lines(*bot.text);
    const std::vector<std::u16string> fullWords = Lines(*full.text);
    EXPECT_TRUE(std::is_sorted(botWords.begin(), botWords.end()));
    EXPECT_EQ(std::adjacent_find(botWords.begin(), botWords.end()), botWords.end());
    const std::set<std::u16string> fullSet(fullWords.begin(), fullWords.end());
    EXPECT_EQ(fullSet.size(), fullWords.size()) << "the full list holds a word twice";
    for (const std::u16string& word : botWords) EXPECT_TRUE(fullSet.contains(word)) << Utf16ToUtf8(word);

    // A game on the 5 by 5 board needs five-letter start words; most come from the last lines.
    const auto fiveLetters =
        std::count_if(fullWords.begin(), fullWords.end(), [](const auto& w) { return w.size() == 5; });
    EXPECT_GT(fiveLetters, 1000);
    const std::set<std::u16string> botSet(botWords.begin(), botWords.end());
    int commonAtTheEnd = 0;
    int fiveLetterLinesSeen = 0;
    for (auto line = fullWords.rbegin(); line != fullWords.rend() && fiveLetterLinesSeen < 500; ++line) {
        if (line->size() != 5) continue;
        ++fiveLetterLinesSeen;
        commonAtTheEnd += botSet.contains(*line) ? 1 : 0;
    }
    EXPECT_EQ(commonAtTheEnd, 500) << "the last five-letter lines are the start-word pool of common nouns";
}

}  // namespace
}  // namespace LettrixGame
