// The two dictionary tries: their observable structure (letters in insertion order, the stored
// word or prefix) against a plain reference built node by node as the builders describe.
#include "engine/Lettrix.h"
#include "engine/Trie.h"
#include "tests/engine/LiteralSearch.h"
#include "tests/engine/TestBoards.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

using Testing::FeedList;

// The reference: one heap node per trie node, children in a letter string and a parallel array.
struct ReferenceNode {
    // Missing until the first child is added, never an empty string, so a leaf compares equal only
    // to a trie node whose str() is nullopt too.
    std::optional<std::u16string> str;
    // Set only where an inserted line or reversed prefix ends. An empty word and no word differ:
    // an empty line stores u"" at the root.
    std::optional<std::u16string> wrd;
    // Parallel to str: next[k] is the child reached by the letter (*str)[k].
    std::vector<std::unique_ptr<ReferenceNode>> next;

    // Finds the child for the letter or appends a new one, which keeps letters in first-insertion
    // order. The returned reference outlives later insertions, because growing the vector moves
    // the owning pointers and not the nodes.
    ReferenceNode& Follow(char16_t c) {
        const std::size_t k = str ? str->find(c) : std::u16string::npos;
        if (k != std::u16string::npos) return *next[k];
        str = str.value_or(u"") + c;
        next.push_back(std::make_unique<ReferenceNode>());
        return *next.back();
    }
};

// Expects every line, the last included, to end in a line feed, as RandomList writes them, since
// the next start is counted from the feed's position. The view passed on leaves the feed out.
void ForEachReferenceLine(std::u16string_view text, auto&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

// Takes each letter as it comes and filters nothing, so it matches the real builder only on lists
// of the letters а to я. A repeated line ends at the node it ended at before and adds nothing.
void ReferenceBuildTree(ReferenceNode& root, std::u16string_view text) {
    ForEachReferenceLine(text, [&](std::u16string_view line) {
        ReferenceNode* node = &root;
        for (const char16_t c : line) node = &node->Follow(c);
        node->wrd = std::u16string(line);
    });
}

// Walks each prefix of a line backwards from the root and stores it, in reading order, at the node
// reached. For "кот" the walks are к, о-к and т-о-к, and the node after о-к holds "ко".
void ReferenceBuildInvertedTree(ReferenceNode& root, std::u16string_view text) {
    ForEachReferenceLine(text, [&](std::u16string_view line) {
        std::u16string buffer;
        for (const char16_t c : line) {
            buffer.push_back(c);
            ReferenceNode* node = &root;
            // The test comes before the decrement, so the body sees size - 1 down to 0 and the
            // unsigned index never wraps inside it.
            for (std::size_t k = buffer.size(); k-- > 0;) node = &node->Follow(buffer[k]);
            node->wrd = buffer;
        }
    });
}

// Compares the whole subtree; returns the number of nodes compared.
std::size_t ExpectSameTree(const Lettrix::Tree& tree, const ReferenceNode& reference, const std::u16string& path) {
    // Traces nest with the recursion, so a failure lists the depth of each level above it.
    SCOPED_TRACE(std::string("path length ") + std::to_string(path.size()));
    EXPECT_EQ(tree.str(), reference.str);
    EXPECT_EQ(tree.wrd(), reference.wrd);
    std::size_t nodes = 1;
    // With different letters the children can't be paired by index, and next(k) might not exist in
    // the trie. The count returned then covers only what was compared.
    if (tree.str() != reference.str) return nodes;
    for (std::size_t k = 0; k < reference.next.size(); ++k) {
        nodes += ExpectSameTree(tree.next(k), *reference.next[k], path + (*reference.str)[k]);
    }
    return nodes;
}

// Words have 1 to longest letters, drawn from the first alphabet letters counted from а; 32
// reaches я and is the upper limit, as ё lies outside that run. Small alphabets give many shared
// prefixes and repeated words.
std::u16string RandomList(std::mt19937& random, int words, int alphabet, int longest = 7) {
    std::uniform_int_distribution<int> length(1, longest);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    std::u16string text;
    for (int w = 0; w < words; ++w) {
        const int n = length(random);
        for (int k = 0; k < n; ++k) text.push_back(static_cast<char16_t>(u'а' + letter(random)));
        text.push_back(u'\n');
    }
    return text;
}

// The tries belong to the one shared record, so it is cleared on both sides of a test: before,
// against what other tests left, and after, for those that follow.
struct TrieTest : ::testing::Test {
    void SetUp() override { Lettrix::Reset(); }
    void TearDown() override { Lettrix::Reset(); }
};

TEST(GetLetterPosition, FindsTheFirstOccurrence) {
    struct Case {
        char16_t c;
        std::optional<std::u16string> str;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {u'б', u"аба", 1}, {u'а', u"аба", 0}, {u'в', u"аба", -1}, {u'а', std::nullopt, -1}, {u'а', u"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Lettrix::GetLetterPosition(c.c, c.str), c.expected);
}

TEST_F(TrieTest, OneWordMakesOnePathAndEveryReversedPrefix) {
    FeedList(u"кот\n");
    const Lettrix::Tree& root = Lettrix::root;
    EXPECT_EQ(root.str(), u"к");
    EXPECT_EQ(root.wrd(), std::nullopt);
    EXPECT_EQ(root.next(0).wrd(), std::nullopt);
    EXPECT_EQ(root.next(0).next(0).wrd(), std::nullopt);
    EXPECT_EQ(root.next(0).next(0).next(0).wrd(), u"кот");
    // A leaf has no letter string at all, which is not the same as an empty one.
    EXPECT_EQ(root.next(0).next(0).next(0).str(), std::nullopt);

    const Lettrix::Tree& inv = Lettrix::invRoot;
    EXPECT_EQ(inv.str(), u"кот");  // first walks: к, then о-к, then т-о-к
    EXPECT_EQ(inv.next(0).wrd(), u"к");
    // The letter о alone is no prefix of "кот", so this node is only a step on the way to "ко".
    EXPECT_EQ(inv.next(1).wrd(), std::nullopt);
    EXPECT_EQ(inv.next(1).next(0).wrd(), u"ко");
    EXPECT_EQ(inv.next(2).wrd(), std::nullopt);
    EXPECT_EQ(inv.next(2).next(0).wrd(), std::nullopt);
    EXPECT_EQ(inv.next(2).next(0).next(0).wrd(), u"кот");
}

TEST_F(TrieTest, MatchesTheReferenceOnRandomListsFedOneAfterAnother) {
    std::mt19937 random(11);
    // Rounds 0 and 1 use four letters, for dense tries with many repeats; rounds 2 and 3 use all
    // 32, for wide ones.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Lettrix::Reset();
        ReferenceNode forward;
        ReferenceNode inverted;
        // Several lists into the same tries: the union, with first-insertion order kept.
        for (int list = 0; list < 3; ++list) {
            // The last round has words longer than any the board holds: deep reversed paths.
            const std::u16string text = RandomList(random, 300, round < 2 ? 4 : 32, round == 3 ? 40 : 7);
            FeedList(text);
            ReferenceBuildTree(forward, text);
            ReferenceBuildInvertedTree(inverted, text);
        }
        const std::size_t forwardNodes = ExpectSameTree(Lettrix::root, forward, u"");
        const std::size_t invertedNodes = ExpectSameTree(Lettrix::invRoot, inverted, u"");
        // The walk reaches only nodes linked from the root. Comparing its count with the pool's
        // also catches nodes that were allocated but hang on no path.
        EXPECT_EQ(forwardNodes, Lettrix::root.Pool().NodeCount());
        EXPECT_EQ(invertedNodes, Lettrix::invRoot.Pool().NodeCount());
    }
}

// The builders need not run in pairs on the same text: a list may reach one trie only, or the
// reversed-prefix trie first. The tries must still match the reference, and the move search,
// which links the two, must still agree with the step-by-step search.
TEST_F(TrieTest, MatchesTheReferenceWhateverOrderTheBuildersRunIn) {
    // Both runs forward, then inverted, on one list; InvertedFirst runs the same pair the other
    // way round. The two Only steps leave the other trie without that list.
    enum class Step { Both, ForwardOnly, InvertedOnly, InvertedFirst };
    const std::vector<std::vector<Step>> orders = {
        {Step::Both, Step::Both, Step::Both},
        {Step::ForwardOnly, Step::Both, Step::InvertedOnly},
        {Step::InvertedOnly, Step::Both},
        {Step::InvertedFirst, Step::Both, Step::ForwardOnly, Step::Both},
        {Step::Both, Step::InvertedFirst, Step::Both},
    };
    std::mt19937 random(5);
    for (std::size_t order = 0; order < orders.size(); ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        Lettrix::Reset();
        ReferenceNode forward;
        ReferenceNode inverted;
        for (const Step step : orders[order]) {
            // Each step gets a fresh list, and both builders of a step read it from here.
            Lettrix::dict = RandomList(random, 200, 6);
            const auto buildForward = [&] {
                Lettrix::BuildTree();
                ReferenceBuildTree(forward, *Lettrix::dict);
            };
            const auto buildInverted = [&] {
                Lettrix::BuildInvertedTree();
                ReferenceBuildInvertedTree(inverted, *Lettrix::dict);
            };
            // At most one of the two buildInverted calls runs in a step: this one for the
            // inverted-led steps, the last one for Both.
            if (step == Step::InvertedFirst || step == Step::InvertedOnly) buildInverted();
            if (step != Step::InvertedOnly) buildForward();
            if (step == Step::Both) buildInverted();
        }
        EXPECT_EQ(ExpectSameTree(Lettrix::root, forward, u""), Lettrix::root.Pool().NodeCount());
        EXPECT_EQ(ExpectSameTree(Lettrix::invRoot, inverted, u""), Lettrix::invRoot.Pool().NodeCount());

        std::u16string rows;
        for (int y = 0; y < 5; ++y) {
            // About one cell in three is empty; the rest use the same six letters as the lists, so
            // that words can be found on the board.
            for (int x = 0; x < 5; ++x) rows += random() % 3 == 0 ? u'.' : static_cast<char16_t>(u'а' + random() % 6);
            if (y < 4) rows += u'/';
        }
        Lettrix::field = Testing::BoardFromRows(rows);
        Lettrix::count.reset();
        // The loop counts in the shared record's own field because neither search takes the
        // difficulty as an argument.
        for (Lettrix::difficulty = Difficulty::Infant; Lettrix::difficulty <= Difficulty::Master;
             ++Lettrix::difficulty) {
            const std::optional<Turn> literal = Testing::LiteralGetTurn();
            EXPECT_EQ(Lettrix::GetTurn(), literal) << "difficulty " << Lettrix::difficulty;
        }
    }
}

// Compares versions and not just contents, so a second feed that rebuilt the same structure but
// counted as a change would fail too.
TEST_F(TrieTest, FeedingTheSameListAgainChangesNothing) {
    FeedList(u"кот\nток\nкто\nоко\n");
    const uint64_t forwardVersion = Lettrix::root.Pool().Version();
    const uint64_t invertedVersion = Lettrix::invRoot.Pool().Version();
    FeedList(u"кот\nток\nкто\nоко\n");
    EXPECT_EQ(Lettrix::root.Pool().Version(), forwardVersion);
    EXPECT_EQ(Lettrix::invRoot.Pool().Version(), invertedVersion);
}

// An empty line is a path of no letters, so it ends at the forward root and stores u"" there. It
// has no prefixes, so the inverted trie keeps its root as its single node.
TEST_F(TrieTest, EmptyLineMarksOnlyTheForwardRoot) {
    FeedList(u"\n");
    EXPECT_EQ(Lettrix::root.wrd(), u"");
    EXPECT_EQ(Lettrix::root.str(), std::nullopt);
    EXPECT_EQ(Lettrix::invRoot.Pool().NodeCount(), 1u);
    EXPECT_EQ(Lettrix::invRoot.wrd(), std::nullopt);
}

TEST_F(TrieTest, SkipsLinesThatCannotBeTraced) {
    // A CR line end or a letter outside а-я makes a word that no board can hold.
    FeedList(u"кот\r\nёж\nдом\nDOM\n");
    // Bad lines are dropped whole: "кот\r" leaves not even к behind, although its first three
    // letters are valid.
    EXPECT_EQ(Lettrix::root.str(), u"д");
    EXPECT_EQ(Lettrix::invRoot.str(), u"дом");  // д, од, мод
}

TEST_F(TrieTest, LastLineWithoutLineFeedStillCounts) {
    FeedList(u"кот\nток");
    EXPECT_EQ(Lettrix::root.str(), u"кт");
    EXPECT_EQ(Lettrix::root.next(1).next(0).next(0).wrd(), u"ток");
}

// Node ids handed out before a compaction must still name the same children afterwards, and
// insertion order must survive it.
TEST(TrieGrowth, KeepsChildrenAcrossBlockGrowthAndCompaction) {
    Trie trie;
    // Insert all 32 letters under the root in a scrambled order, compacting halfway.
    std::vector<int> order(32);
    // 7 and 32 share no factor, so k * 7 % 32 takes each value from 0 to 31 once: 0, 7, 14, 21,
    // 28, 3 and so on.
    for (int k = 0; k < 32; ++k) order[static_cast<std::size_t>(k)] = (k * 7) % 32;
    std::vector<Trie::NodeId> children;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 16) trie.Compact();
        children.push_back(trie.ChildOrAdd(Trie::rootId, order[k]));
        trie.ChildOrAdd(children.back(), order[k]);  // a grandchild each, so blocks interleave
    }
    EXPECT_EQ(trie.LettersInInsertionOrder(Trie::rootId), order);
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(trie.Child(Trie::rootId, order[k]), children[k]);
    // The root, 32 children and one grandchild under each: 1 + 32 + 32 = 65.
    EXPECT_EQ(trie.NodeCount(), 65u);
}

}  // namespace
}  // namespace LettrixGame
