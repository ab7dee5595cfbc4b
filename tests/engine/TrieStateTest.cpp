// What is derived from the tries (the search index, the reversed-prefix trie as a mirror of the
// forward one) stays tied to the very tries it came from: a trie made in the storage of a freed
// one, at the same version, must not pass for it; nor may a copy or a moved trie.
#include "engine/Letters.h"
#include "engine/MoveSearch.h"
#include "engine/SearchIndex.h"
#include "engine/Trie.h"
#include "engine/TrieBuilding.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LettrixGame {
namespace {

// Two lists that leave a fresh forward trie at the same version with other words.
constexpr std::u16string_view firstList = u"коты\nот\n";
constexpr std::u16string_view secondList = u"кот\nкота\nкоты\n";

void Feed(Trie& forward, Trie& inverted, std::u16string_view list) {
    InsertWords(forward, list);
    InsertReversedPrefixes(inverted, forward, list);
}

// The node at the end of the letters, or noNode.
Trie::NodeId Walk(const Trie& trie, std::u16string_view letters) {
    Trie::NodeId node = Trie::rootId;
    for (const char16_t c : letters) {
        node = trie.Child(node, LetterIndex(c));
        if (node == Trie::noNode) break;
    }
    return node;
}

std::optional<Turn> BestTurn(const Trie& forward, const Trie& inverted, const SearchIndex& index,
                             const std::vector<std::u16string>& used) {
    return FindBestTurn({forward, inverted, index}, Testing::BoardFromRows(u"...../...../.кот./...../....."), used, 3);
}

TEST(TrieState, ANewTrieInAFreedOnesStorageIsNotCurrentForItsIndex) {
    std::optional<Trie> forward(std::in_place, TrieKind::Forward);
    std::optional<Trie> inverted(std::in_place, TrieKind::ReversedPrefix);
    Feed(*forward, *inverted, firstList);
    const SearchIndex index(*forward, *inverted);
    ASSERT_TRUE(index.IsCurrentFor(*forward, *inverted));
    const Trie* forwardAt = &*forward;
    const Trie* invertedAt = &*inverted;
    const uint64_t forwardVersion = forward->Version();
    const uint64_t invertedVersion = inverted->Version();

    forward.reset();
    inverted.reset();
    forward.emplace(TrieKind::Forward);
    inverted.emplace(TrieKind::ReversedPrefix);
    Feed(*forward, *inverted, secondList);
    ASSERT_EQ(&*forward, forwardAt);
    ASSERT_EQ(&*inverted, invertedAt);
    ASSERT_EQ(forward->Version(), forwardVersion) << "the case needs equal versions";
    ASSERT_EQ(inverted->Version(), invertedVersion);
    EXPECT_FALSE(index.IsCurrentFor(*forward, *inverted));
    EXPECT_EQ(BestTurn(*forward, *inverted, SearchIndex(*forward, *inverted), {u"кот", u"кота"}),
              (Turn{u'ы', 3, 1, u"коты"}));

    // A change to a trie it was built from also retires an index.
    const SearchIndex current(*forward, *inverted);
    InsertWords(*forward, u"кит\n");
    EXPECT_FALSE(current.IsCurrentFor(*forward, *inverted));
}

TEST(TrieState, CopiesAndMovedTriesAreNotCurrentForTheOriginalsIndex) {
    Trie forward(TrieKind::Forward);
    Trie inverted(TrieKind::ReversedPrefix);
    Feed(forward, inverted, secondList);
    const SearchIndex index(forward, inverted);

    Trie copy = forward;
    EXPECT_EQ(copy.Version(), forward.Version());
    EXPECT_FALSE(index.IsCurrentFor(copy, inverted));
    Trie invertedCopy(TrieKind::ReversedPrefix);
    invertedCopy = inverted;
    EXPECT_FALSE(index.IsCurrentFor(forward, invertedCopy));
    Trie moved = std::move(copy);
    EXPECT_FALSE(index.IsCurrentFor(moved, inverted));
    EXPECT_TRUE(index.IsCurrentFor(forward, inverted));

    const SearchIndex own(moved, invertedCopy);
    EXPECT_EQ(BestTurn(moved, invertedCopy, own, {u"кот"}), (Turn{u'а', 3, 1, u"кота"}));
}

// The reversed-prefix trie remembers which forward trie it mirrors, so that feeding that trie's
// own text again costs nothing. A new forward trie at the same place and version, grown by its
// own text, is not the one it mirrors: that text's prefixes must still be added and linked to it.
// (Only the text fed now is linked to the new trie: the programs always replace both tries.)
TEST(TrieState, TheReversedPrefixTrieDoesNotTakeANewForwardTrieForTheOneItMirrors) {
    std::optional<Trie> forward(std::in_place, TrieKind::Forward);
    Trie inverted(TrieKind::ReversedPrefix);
    Feed(*forward, inverted, firstList);
    const Trie* forwardAt = &*forward;
    const uint64_t forwardVersion = forward->Version();
    ASSERT_EQ(Walk(inverted, u"аток"), Trie::noNode);

    forward.reset();
    forward.emplace(TrieKind::Forward);
    InsertWords(*forward, secondList);
    ASSERT_EQ(&*forward, forwardAt);
    ASSERT_EQ(forward->Version(), forwardVersion) << "the case needs equal versions";
    InsertReversedPrefixes(inverted, *forward, secondList);

    const Trie::NodeId reversed = Walk(inverted, u"аток");
    ASSERT_NE(reversed, Trie::noNode) << "кота read backwards";
    EXPECT_TRUE(inverted.IsTerminal(reversed));
    EXPECT_EQ(inverted.Partner(reversed), Walk(*forward, u"кота"));
}

}  // namespace
}  // namespace LettrixGame
