// Building each word list into the record's tries once: a list counts as built only into the
// very tries it went into, and a list that is gone can never be mistaken for a new one.
#include "game/DictionaryCache.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GameTests {
namespace {

using LettrixGame::Lettrix;

// Whether the record's forward trie holds the word.
bool HasWord(const std::u16string& word) {
    Lettrix::Tree node = Lettrix::root;
    for (const char16_t c : word) {
        const int32_t position = Lettrix::GetLetterPosition(c, node.str());
        if (position < 0) return false;
        node = node.next(static_cast<std::size_t>(position));
    }
    return node.wrd() == word;
}

struct DictionaryCache : ::testing::Test {
    void SetUp() override { Lettrix::Reset(); }
    void TearDown() override { Lettrix::Reset(); }
};

TEST_F(DictionaryCache, BuildsAListAgainIntoTriesThatReplacedTheOnesItWentInto) {
    const auto list = std::make_shared<const std::u16string>(u"кот\nток\n");
    LettrixGame::UseDictionary(list);
    ASSERT_TRUE(HasWord(u"кот"));
    // New tries, fed with something else before the list comes again.
    Lettrix::Reset();
    Lettrix::dict = u"дом\n";
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
    LettrixGame::UseDictionary(list);
    EXPECT_TRUE(HasWord(u"кот"));
    EXPECT_TRUE(HasWord(u"ток"));
    EXPECT_TRUE(HasWord(u"дом"));
    EXPECT_EQ(Lettrix::dict, *list);
}

TEST_F(DictionaryCache, AListMadeAfterAnotherWasDroppedIsBuiltToo) {
    // Lists of one size, each dropped before the next is made: the next often takes the
    // dropped one's memory.
    const std::u16string texts[] = {u"кот\nток\n", u"дом\nмод\n", u"сок\nкос\n"};
    for (const std::u16string& text : texts) LettrixGame::UseDictionary(std::make_shared<const std::u16string>(text));
    for (const std::u16string word : {u"кот", u"ток", u"дом", u"мод", u"сок", u"кос"})
        EXPECT_TRUE(HasWord(word)) << LettrixGame::Utf16ToUtf8(word);
}

}  // namespace
}  // namespace GameTests
