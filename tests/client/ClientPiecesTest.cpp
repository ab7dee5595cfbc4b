// The controller's small parts: taking from a turn queue, pruning a word list, and the
// reference that tells a gone object.
#include "client/DeleteWordsAndSaveTo.h"
#include "client/ObjectRef.h"
#include "client/TurnQueue.h"

#include "platform/World.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ClientTests {
namespace {

using LettrixGame::Turn;
using LettrixGame::TurnQueue;

// The number `k` goes into the turn's second field, so every turn differs and a wrong order shows
// up in a comparison.
Turn Move(int k) {
    return Turn{u'а', k, 0, u"да"};
}

// The queue has 25 slots, 0 to 24. When it is full, slot k takes what was in k + 1 up to slot 23,
// and slot 24 has no neighbour to take from, so it must be emptied; otherwise the last move would
// be there twice.
TEST(TurnQueue, MovesTheRestUpAndStopsAtTheLastSlot) {
    TurnQueue full;
    for (int k = 0; k < 25; ++k) full[static_cast<std::size_t>(k)] = Move(k);
    LettrixClient::RemoveFront(full);
    for (int k = 0; k < 24; ++k) EXPECT_EQ(full[static_cast<std::size_t>(k)], Move(k + 1));
    EXPECT_FALSE(full[24].has_value());

    TurnQueue two;
    two[0] = Move(0);
    two[1] = Move(1);
    LettrixClient::RemoveFront(two);
    EXPECT_EQ(two[0], Move(1));
    EXPECT_FALSE(two[1].has_value());
    LettrixClient::RemoveFront(two);
    EXPECT_FALSE(two[0].has_value());
}

// A diff line is looked up as plain text together with its line feed, not as a whole line. Taking
// "кот\n" out of "скот\nлес\n" therefore leaves "с" joined to the next line, "слес\n". A last diff
// line without a feed is still matched with one, and an empty line is skipped, so blank lines in
// the list survive.
TEST(DeleteWords, RemovesTheFirstPlaceOfEachLineWithItsLineFeed) {
    struct Case {
        const char* name;
        std::u16string list, diff, remaining;
        std::size_t deleted;
    };
    const std::vector<Case> cases = {
        {"each once", u"кот\nлес\nдом\n", u"лес\nдом\n", u"кот\n", 2},
        {"only the first place", u"дом\nдом\n", u"дом\n", u"дом\n", 1},
        {"absent word", u"кот\n", u"пёс\n", u"кот\n", 0},
        {"inside a longer line", u"скот\nлес\n", u"кот\n", u"слес\n", 1},
        {"last diff line without a feed", u"кот\nлес\n", u"лес", u"кот\n", 1},
        {"empty lines delete nothing", u"кот\n\nлес\n", u"\n\n", u"кот\n\nлес\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LettrixClient::PrunedWordList pruned = LettrixClient::DeleteWords(c.list, c.diff);
        EXPECT_EQ(pruned.text, c.remaining);
        EXPECT_EQ(pruned.deletedCount, c.deleted);
    }
}

TEST(DeleteWordsAndSaveTo, WritesTheRemainingListWhenItsScreenLoads) {
    // The process number in the name keeps test runs going on at the same time from writing to the
    // same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lettrix-pruned-" + std::to_string(::getpid()) + ".txt");
    Platform::World world;
    auto& pruner = world.CreateObject("Pruner").AddComponent<LettrixClient::DeleteWordsAndSaveTo>();
    // The component already exists when its fields are filled, so all three must be set before the
    // frame below, which is when the list gets pruned and written.
    pruner.dictAsset = std::make_shared<const std::u16string>(u"кот\nлес\nдом\n");
    pruner.diffAsset = std::make_shared<const std::u16string>(u"лес\n");
    pruner.path = file;
    world.BeginFrame(Platform::Seconds{0});
    world.Advance();
    world.EndFrame();
    // Binary mode leaves the line feeds untouched, so the bytes can be compared exactly with the
    // UTF-8 text.
    std::ifstream in(file, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "кот\nдом\n");
    std::filesystem::remove(file);
}

TEST(ObjectRef, AnswersNullOnceTheObjectIsDestroyed) {
    Platform::World world;
    Platform::GameObject& panel = world.CreateObject("Panel");
    const LettrixClient::ObjectRef ref(panel);
    EXPECT_TRUE(ref.IsShowing());
    ref.SetActive(false);
    EXPECT_FALSE(ref.IsShowing());
    world.Destroy(panel);
    // The reference is asked only after the pending changes are applied, when the object is really
    // gone. It must then answer null and not hand out a dangling pointer.
    world.ApplyPendingChanges();
    EXPECT_EQ(ref.get(), nullptr);
    ref.SetActive(true);  // nothing to show: no effect, no crash
    EXPECT_FALSE(LettrixClient::ObjectRef().IsShowing());
}

}  // namespace
}  // namespace ClientTests
