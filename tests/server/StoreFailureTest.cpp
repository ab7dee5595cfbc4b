// A store that fails under a running server, as a full disk makes it: moves it could not write
// are not acknowledged in strict mode, the tables stay due in the default mode, and once the
// store works again nothing acknowledged is lost through a kill. The server's fault file
// stands in for the full disk.
#include "tests/server/LoopbackFixture.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class StoreFailureTest : public LoopbackServerTest {
protected:
    explicit StoreFailureTest(bool isStrict)
        : LoopbackServerTest({{"bot_after_seconds", "30"}, {"checkpoint_before_echo", isStrict ? "true" : "false"}}) {}
    void SetUp() override {
        server_.SetSetting("store_fault_file", FaultFile().string());
        LoopbackServerTest::SetUp();
    }
    std::filesystem::path FaultFile() const { return server_.DataDir() / "disk-is-full"; }
    void FillTheDisk() { std::ofstream(FaultFile()) << "full\n"; }
    void FreeTheDisk() { std::filesystem::remove(FaultFile()); }
    // Waits for a line in the server's log; false when it does not come in time.
    bool Logs(const std::string& line, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (server_.Log().find(line) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // After a kill and a restart, the words of the table as a rejoining player gets them.
    std::vector<std::u16string> WordsAfterACrash(Player& player) {
        EXPECT_EQ(server_.Stop(SIGKILL), 128 + SIGKILL);
        FreeTheDisk();
        server_.Start();
        auto back = Connect();
        EXPECT_TRUE(back->SignIn(player->AccountId(), player->TokenHex()));
        back->Send(TableReconnectRequest{player->AccountId(), player.table->tableID});
        const auto full = back->WaitFor<FullTableInfoMessage>();
        EXPECT_TRUE(full.has_value());
        return full ? full->words : std::vector<std::u16string>{};
    }
};

class StrictStoreFailureTest : public StoreFailureTest {
protected:
    StrictStoreFailureTest() : StoreFailureTest(true) {}
};

TEST_F(StrictStoreFailureTest, AMoveThatCannotBeWrittenIsNotEchoedAndNothingAcknowledgedIsLost) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    Player* mover = a.table->isMyMove ? &a : &b;
    Player* other = a.table->isMyMove ? &b : &a;
    std::vector<std::u16string> acknowledged = {PlayOnce(*mover, other).word};
    std::swap(mover, other);

    FillTheDisk();
    const std::optional<PlannedMove> refused = mover->table->FindMove();
    ASSERT_TRUE(refused.has_value());
    (*mover)->Send(
        PlayerMoveRequest{refused->row, refused->column, refused->c, refused->word, 0, 0, mover->table->tableID});
    // No echo to either seat, as for any move the server could not take; the server still answers.
    EXPECT_FALSE((*mover)->Receives<PlayerMoveMessage>(1s));
    EXPECT_FALSE((*other)->Receives<PlayerMoveMessage>(100ms));
    (*mover)->Send(GetMoveTimeRequest{mover->table->tableID});
    EXPECT_TRUE((*mover)->Receives<GetMoveTimeMessage>(2s));
    EXPECT_TRUE(Logs("checkpoint writes are failing"));
    EXPECT_TRUE(Logs("a move could not be stored; it is not taken"));

    // The disk has room again: the same move, sent again, is taken; the game goes on.
    FreeTheDisk();
    acknowledged.push_back(PlayOnce(*mover, other).word);
    std::swap(mover, other);
    acknowledged.push_back(PlayOnce(*mover, other, /*skip=*/true).word);
    EXPECT_EQ(acknowledged[1], refused->word);

    EXPECT_EQ(WordsAfterACrash(a), acknowledged);
    EXPECT_EQ(server_.Log().find("checkpoints lost"), std::string::npos);
}

class DefaultStoreFailureTest : public StoreFailureTest {
protected:
    DefaultStoreFailureTest() : StoreFailureTest(false) {}
};

TEST_F(DefaultStoreFailureTest, TablesStayDueWhileWritesFailAndAreWrittenOnceTheStoreWorks) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    Player* mover = a.table->isMyMove ? &a : &b;
    Player* other = a.table->isMyMove ? &b : &a;
    std::vector<std::u16string> echoed = {PlayOnce(*mover, other).word};
    std::swap(mover, other);

    FillTheDisk();
    // The default mode echoes before the checkpoint: these moves are acknowledged, not yet durable.
    for (int k = 0; k < 3; ++k) {
        echoed.push_back(PlayOnce(*mover, other, /*skip=*/k == 2).word);
        std::swap(mover, other);
    }
    ASSERT_TRUE(Logs("checkpoint writes are failing"));
    std::this_thread::sleep_for(500ms);  // several tries meanwhile, and one log line for all of them
    EXPECT_EQ(Occurrences(server_.Log(), "checkpoint writes are failing"), 1u);

    FreeTheDisk();
    ASSERT_TRUE(Logs("checkpoint writes work again"));
    EXPECT_EQ(WordsAfterACrash(a), echoed);
}

}  // namespace
}  // namespace LettrixServer
