// The store interface's contract, run on SQLite and on a real PostgreSQL started by the test.
#include "server/Store.h"

#include "tests/server/PostgresServer.h"
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

namespace LettrixServer {
namespace {

AccountRecord Guest(const std::string& name) {
    AccountRecord account;
    account.name = name;
    account.tokenHash = HashToken(NewToken());
    account.createdAt = account.lastSeenAt = 1000;
    return account;
}

// One PostgreSQL for the whole program; started on first use.
PostgresServer& SharedPostgres(std::optional<std::string>& whyNot) {
    static PostgresServer server;
    static const std::optional<std::string> problem = server.Start();
    whyNot = problem;
    return server;
}

class StoreContractTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitCrypto());
        if (GetParam() == "sqlite") {
            store_ = OpenStore("sqlite:" + (dir_.Path() / "lettrix.db").string(), false);
        } else {
            std::optional<std::string> whyNot;
            PostgresServer& server = SharedPostgres(whyNot);
            if (whyNot) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
            // A fresh schema per test: drop what an earlier test left.
            Wipe(server.Uri());
            store_ = OpenStore(server.Uri(), false);
        }
        EXPECT_EQ(store_->Migrate(), 1);
        EXPECT_EQ(store_->Migrate(), 1);
    }
    static void Wipe(const std::string& uri);
    TempDir dir_;
    std::unique_ptr<Store> store_;
};

}  // namespace
}  // namespace LettrixServer

#include <libpq-fe.h>

namespace LettrixServer {
namespace {

void StoreContractTest::Wipe(const std::string& uri) {
    pg_conn* db = PQconnectdb(uri.c_str());
    PQclear(PQexec(db, "SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    PQfinish(db);
}

TEST_P(StoreContractTest, KeepsAccountsRelationsTablesAndGames) {
    Store& store = *store_;
    const AccountRecord first = Guest("Гость");
    store.Begin();
    const int32_t a = store.CreateAccount(first);
    const int32_t b = store.CreateAccount(Guest("b"));
    const int32_t c = store.CreateAccount(Guest("c"));
    store.Commit();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);

    store.Begin();
    store.SetEmailAccount(a, "Аня", "anya@example.com", "$argon2id$fake");
    store.AddExperience(a, 10);
    store.AddExperience(b, -10);
    store.AddFriendship(c, a, 5);
    store.AddOffer(b, c, 5);
    store.AddLike(a, b, 20000);
    store.AddLike(a, b, 19000);
    store.SetAvatar(b, {0xFF, 0xD8, 0x00, 0x01}, 77, 2);
    const int32_t tables = store.ReserveTableIds(100);
    EXPECT_GT(store.ReserveTableIds(1), tables + 99);
    store.SaveCheckpoint({7, 1, a, -3, {1, 2, 3}}, 0);
    store.SaveCheckpoint({7, 1, a, -3, {4, 0, 5}}, 0);
    store.SaveCheckpoint({8, 2, a, b, {6}}, 0);
    store.DeleteCheckpoint(8);
    GameRecord game;
    game.id = 5;
    game.player0 = a;
    game.player1 = -2;
    game.result0 = -1;
    game.reason = "score";
    game.startWord = "книга";
    store.SaveGame(game);
    store.CountReport({20000, "Android", "Russian", "com.example", "AppStart", ""});
    store.CountReport({20000, "Android", "Russian", "com.example", "AppStart", ""});
    store.AddWordSuggestion("слово", a, 0);
    store.Commit();

    // Refusals: a second account with the same address, a relation to nobody, a repeated like.
    store.Begin();
    EXPECT_THROW(store.SetEmailAccount(b, "b", "anya@example.com", "h"), StoreError);
    store.Rollback();
    store.Begin();
    EXPECT_THROW(store.AddFriendship(a, 99999, 0), StoreError);
    store.Rollback();
    store.Begin();
    EXPECT_THROW(store.AddLike(a, b, 20000), StoreError);
    store.Rollback();

    const StoreSnapshot snapshot = store.Load(19500);
    ASSERT_EQ(snapshot.accounts.size(), 3u);
    EXPECT_EQ(snapshot.accounts[0].name, "Аня");
    EXPECT_EQ(snapshot.accounts[0].email, "anya@example.com");
    EXPECT_EQ(snapshot.accounts[0].tokenHash, first.tokenHash);
    EXPECT_EQ(snapshot.accounts[0].exp, 10);
    EXPECT_EQ(snapshot.accounts[1].exp, 0);
    EXPECT_EQ(snapshot.accounts[1].likes, 2);
    EXPECT_EQ(snapshot.accounts[1].avatarStatus, 2);
    ASSERT_EQ(snapshot.friendships.size(), 1u);
    EXPECT_EQ(snapshot.friendships[0].a, a);
    ASSERT_EQ(snapshot.offers.size(), 1u);
    EXPECT_EQ(snapshot.likes.size(), 1u);
    ASSERT_EQ(snapshot.tables.size(), 1u);
    EXPECT_EQ(snapshot.tables[0].state, (std::vector<uint8_t>{4, 0, 5}));
    EXPECT_EQ(snapshot.tables[0].player1, -3);
    const auto picture = store.Picture(b);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->jpeg, (std::vector<uint8_t>{0xFF, 0xD8, 0x00, 0x01}));
    EXPECT_EQ(picture->version, 77);
    EXPECT_FALSE(store.Picture(c).has_value());
    const auto found = store.FindGame(5);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->result0, -1);
    EXPECT_EQ(found->startWord, "книга");
    EXPECT_FALSE(store.FindGame(6).has_value());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreContractTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace LettrixServer
