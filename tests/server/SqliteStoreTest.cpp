// The SQLite store on a real file: migrations, accounts, relations, checkpoints, group commit.
#include "server/SqliteStore.h"

#include "server/StoreWorker.h"
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>

namespace LettrixServer {
namespace {

// Each call makes a new token, so accounts with the same name still have different hashes. The
// times are fixed, which keeps the records independent of the clock.
AccountRecord Guest(const std::string& name) {
    AccountRecord account;
    account.name = name;
    account.tokenHash = HashToken(NewToken());
    account.createdAt = account.lastSeenAt = 1000;
    return account;
}

struct SqliteStoreTest : ::testing::Test {
    // Runs before each test body because Guest makes and hashes tokens. A failed ASSERT here keeps
    // the body from running.
    void SetUp() override { ASSERT_TRUE(InitCrypto()); }
    // Each store of a test opens the same file, which is what makes reopening meaningful. Every
    // test has a fixture object, and so a directory, of its own.
    std::string DbPath() const { return (dir_.Path() / "lettrix.db").string(); }
    TempDir dir_;
};

TEST_F(SqliteStoreTest, MigratesOnceAndReopens) {
    {
        // The inner scope closes this store before the file is opened a second time.
        SqliteStore store(DbPath(), false);
        // The result is the schema version reached, not the number of steps run: the second call
        // has nothing left to do and still returns 2.
        EXPECT_EQ(store.Migrate(), 2);
        EXPECT_EQ(store.Migrate(), 2);
    }
    SqliteStore again(DbPath(), false);
    EXPECT_EQ(again.Migrate(), 2);
    EXPECT_TRUE(again.Load(0).accounts.empty());
}

TEST_F(SqliteStoreTest, NumbersAccountsInSequenceAndKeepsThemAcrossReopen) {
    AccountRecord first = Guest("Гость");
    {
        SqliteStore store(DbPath(), false);
        store.Migrate();
        store.Begin();
        EXPECT_EQ(store.CreateAccount(first), 1);
        EXPECT_EQ(store.CreateAccount(Guest("b")), 2);
        store.Commit();
        store.Begin();
        EXPECT_EQ(store.CreateAccount(Guest("c")), 3);
        store.Rollback();  // a rolled-back number is not reused by accident, it is simply not taken
        store.Begin();
        store.SetEmailAccount(1, "Аня", "anya@example.com", "$argon2id$fake");
        store.AddExperience(1, 10);
        store.AddExperience(2, -10);
        store.Commit();
    }
    SqliteStore store(DbPath(), false);
    // Loading works without another Migrate, since the first store already brought the file to the
    // current schema.
    const StoreSnapshot snapshot = store.Load(0);
    ASSERT_EQ(snapshot.accounts.size(), 2u);
    EXPECT_EQ(snapshot.accounts[0].name, "Аня");
    EXPECT_EQ(snapshot.accounts[0].email, "anya@example.com");
    EXPECT_EQ(snapshot.accounts[0].tokenHash, first.tokenHash);
    EXPECT_EQ(snapshot.accounts[0].exp, 10);
    EXPECT_EQ(snapshot.accounts[1].exp, 0);  // never below zero
    EXPECT_FALSE(snapshot.accounts[1].email.has_value());
    store.Begin();
    // Number 3 was given out once before, but that transaction was rolled back, so the highest
    // stored number is still 2 and 3 is next.
    EXPECT_EQ(store.CreateAccount(Guest("d")), 3);
    store.Commit();
}

TEST_F(SqliteStoreTest, RefusesASecondAccountWithTheSameEmailAndUnknownAccountsInRelations) {
    SqliteStore store(DbPath(), false);
    store.Migrate();
    store.Begin();
    store.CreateAccount(Guest("a"));
    store.CreateAccount(Guest("b"));
    store.SetEmailAccount(1, "a", "same@example.com", "h");
    store.Commit();
    store.Begin();
    // SQLite refuses at the write itself, before any commit. The rollback then ends the open
    // transaction so that the next Begin can start another.
    EXPECT_THROW(store.SetEmailAccount(2, "b", "same@example.com", "h"), StoreError);
    store.Rollback();
    store.Begin();
    EXPECT_THROW(store.AddFriendship(1, 99, 0), StoreError);  // foreign keys are on
    store.Rollback();
}

TEST_F(SqliteStoreTest, KeepsRelationsLikesCheckpointsAndGames) {
    SqliteStore store(DbPath(), false);
    store.Migrate();
    store.Begin();
    for (int k = 0; k < 3; ++k) store.CreateAccount(Guest("p"));
    store.AddFriendship(3, 1, 5);
    store.AddOffer(2, 3, 5);
    store.AddOffer(1, 2, 5);
    store.RemoveOffer(1, 2);
    store.AddLike(1, 2, 20000);
    store.AddLike(1, 2, 19000);
    EXPECT_THROW(store.AddLike(1, 2, 20000), StoreError);  // one per pair and day
    // The rollback takes back everything since Begin, the three accounts included. That is why the
    // next block creates them again and can count on the ids 1 to 3 once more.
    store.Rollback();

    store.Begin();
    for (int k = 0; k < 3; ++k) store.CreateAccount(Guest("p"));
    store.AddFriendship(3, 1, 5);
    store.AddOffer(2, 3, 5);
    store.AddLike(1, 2, 20000);
    store.AddLike(1, 2, 19000);
    EXPECT_EQ(store.ReserveTableIds(1), 1);
    // The result is the first number of the block. The first call took 1, this one takes 2 to 101,
    // and so the snapshot's next table id is 102.
    EXPECT_EQ(store.ReserveTableIds(100), 2);
    store.SaveCheckpoint({7, 1, 1, -3, {1, 2, 3}}, 0);
    // A second checkpoint for table 7 replaces the first, so loading gives {4, 5}. Player -3 has
    // no account, and a table accepts that where a friendship would not.
    store.SaveCheckpoint({7, 1, 1, -3, {4, 5}}, 0);
    store.SaveCheckpoint({8, 2, 1, 2, {6}}, 0);
    store.DeleteCheckpoint(8);
    GameRecord game;
    game.id = 5;
    game.player0 = 1;
    game.player1 = -2;
    game.result0 = -1;
    game.reason = "score";
    store.SaveGame(game);
    store.Commit();

    // The argument is the first day whose likes are wanted: day 20000 is loaded, 19000 is not. The
    // account's own count still includes both, hence 2.
    const StoreSnapshot snapshot = store.Load(19500);
    ASSERT_EQ(snapshot.friendships.size(), 1u);
    // The pair was given as 3 and 1 but comes back with the smaller id first.
    EXPECT_EQ(snapshot.friendships[0].a, 1);
    EXPECT_EQ(snapshot.friendships[0].b, 3);
    ASSERT_EQ(snapshot.offers.size(), 1u);
    EXPECT_EQ(snapshot.offers[0].from, 2);
    ASSERT_EQ(snapshot.likes.size(), 1u);  // the older day is not loaded
    EXPECT_EQ(snapshot.accounts[1].likes, 2);
    ASSERT_EQ(snapshot.tables.size(), 1u);
    EXPECT_EQ(snapshot.tables[0].state, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(snapshot.tables[0].player1, -3);
    EXPECT_EQ(snapshot.nextTableId, 102);
    ASSERT_TRUE(store.FindGame(5).has_value());
    EXPECT_EQ(store.FindGame(5)->result0, -1);
    EXPECT_FALSE(store.FindGame(6).has_value());
}

// Sends 50 pieces of work through the worker, of which number 17 throws. Only its callback may
// report a failure, and the other 49 accounts must be in the file afterwards, whatever pieces
// shared a commit with it.
TEST_F(SqliteStoreTest, WorkerCommitsInOrderAndIsolatesAFaultyPiece) {
    {
        auto store = std::make_unique<SqliteStore>(DbPath(), false);
        store->Migrate();
        // The worker takes over the store here, so the migration has to be done before this line.
        StoreWorker worker(std::move(store));
        std::vector<int32_t> ids;
        // Callbacks may run on another thread than the test, so the counter is atomic and the list
        // of ids has a lock.
        std::atomic<int> failures = 0;
        std::mutex idsLock;
        for (int k = 0; k < 50; ++k) {
            worker.Submit(
                [&, k](Store& s) {
                    if (k == 17) s.AddFriendship(1, 5000, 0);  // fails: no such account
                    const int32_t id = s.CreateAccount(Guest("w"));
                    const std::lock_guard hold(idsLock);
                    ids.push_back(id);
                },
                [&](bool committed) { failures += committed ? 0 : 1; });
        }
        worker.Checkpoint({3, 1, 1, 2, {9}});
        // Waits for everything submitted so far, which the check below relies on. It also has to
        // come before the scope ends: ids, failures and idsLock are declared after the worker and
        // destroyed before it, while waiting pieces would still refer to them.
        worker.Flush();
        EXPECT_EQ(failures.load(), 1);
    }
    // The worker and its store are gone by now, so a new store sees only what really reached the
    // file.
    SqliteStore store(DbPath(), false);
    const StoreSnapshot snapshot = store.Load(0);
    EXPECT_EQ(snapshot.accounts.size(), 49u);
    // Strictly rising ids show both that the snapshot is sorted and that no number was given
    // twice.
    for (std::size_t k = 1; k < snapshot.accounts.size(); ++k)
        EXPECT_LT(snapshot.accounts[k - 1].id, snapshot.accounts[k].id);
    EXPECT_EQ(snapshot.tables.size(), 1u);
}

}  // namespace
}  // namespace LettrixServer
