// The store interface's contract, run on SQLite and on a real PostgreSQL started by the test.
#include "server/PostgresMigrations.h"
#include "server/Store.h"

#include "tests/server/PostgresServer.h"
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <functional>
#include <thread>

namespace LettrixServer {
namespace {

// Needs InitCrypto to have run, as it makes a token. The new token gives each account its own hash
// even when names repeat.
AccountRecord Guest(const std::string& name) {
    AccountRecord account;
    account.name = name;
    account.tokenHash = HashToken(NewToken());
    account.createdAt = account.lastSeenAt = 1000;
    return account;
}

// One PostgreSQL for the whole program; started on first use.
PostgresServer& SharedPostgres(std::optional<std::string>& whyNot) {
    // Local statics are set up once, on the first call, and in this order, so the server object
    // exists before Start is called on it.
    static PostgresServer server;
    // The start is tried a single time. Its outcome is kept, so after a failure each later caller
    // gets the same reason at once and skips, without waiting for another try.
    static const std::optional<std::string> problem = server.Start();
    whyNot = problem;
    return server;
}

// The parameter names the backend, and each TEST_P below runs once for each of them. The bodies
// use only the Store interface, so an expectation there must hold for both databases and not for a
// peculiarity of one.
class StoreContractTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitCrypto());
        // SQLite needs no cleaning, as every test gets a new directory. The PostgreSQL server is
        // shared between tests and has to be emptied.
        if (GetParam() == "sqlite") {
            store_ = OpenStore("sqlite:" + (dir_.Path() / "lettrix.db").string(), false);
        } else {
            std::optional<std::string> whyNot;
            PostgresServer& server = SharedPostgres(whyNot);
            // Skipping in SetUp also keeps the test body from running, so no test meets the store_
            // that is still null.
            if (whyNot) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
            // A fresh schema per test: drop what an earlier test left.
            Wipe(server.Uri());
            // Opened only after the wipe, so that Migrate starts from an empty schema and not from
            // the version and rows of an earlier test.
            store_ = OpenStore(server.Uri(), false);
        }
        // SQLite's second step added the accepted words. PostgreSQL's second step moved the table
        // numbers from a sequence to a counter row, its third added the node table and presence, the
        // fourth the owners of running tables, the fifth the queue the nodes share, the sixth the
        // accepted words.
        const int version = GetParam() == "sqlite" ? 2 : 6;
        // Migrate returns the version reached, so a second call gives the same number. A new
        // migration step for either database means raising its number above.
        EXPECT_EQ(store_->Migrate(), version);
        EXPECT_EQ(store_->Migrate(), version);
    }

public:
    // Public and static because the plain tests of the table numbers call it without a fixture
    // object.
    static void Wipe(const std::string& uri);

protected:
    // Declared before store_ and therefore destroyed after it: the store closes its file before
    // the directory object goes.
    TempDir dir_;
    std::unique_ptr<Store> store_;
};

}  // namespace
}  // namespace LettrixServer

#include <libpq-fe.h>

namespace LettrixServer {
namespace {

// Works over a connection of its own, beside the Store interface, which the test is about to open.
// Everything in the public schema goes, the record of the schema version included, so Migrate has
// to run again afterwards.
void StoreContractTest::Wipe(const std::string& uri) {
    pg_conn* db = PQconnectdb(uri.c_str());
    // PostgreSQL runs several statements in one PQexec as a single transaction, so the schema is
    // not left dropped but not recreated. The raised message level silences the notices about what
    // CASCADE removes.
    PQclear(PQexec(db, "SET client_min_messages = warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    // libpq wants PQfinish for every connection object, even one whose connection attempt failed.
    PQfinish(db);
}

// Writes a bit of everything in one transaction, then tries writes that must be refused, and loads
// only at the end. The final snapshot therefore proves two things: the good writes are there, and
// the refused ones left no trace.
TEST_P(StoreContractTest, KeepsAccountsRelationsTablesAndGames) {
    Store& store = *store_;
    const AccountRecord first = Guest("Гость");
    store.Begin();
    const int32_t a = store.CreateAccount(first);
    const int32_t b = store.CreateAccount(Guest("b"));
    const int32_t c = store.CreateAccount(Guest("c"));
    store.Commit();
    // The contract asks for consecutive numbers but not for a first number of 1, so the test goes
    // on with a, b and c instead of fixed ids.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);

    store.Begin();
    store.SetEmailAccount(a, "Аня", "anya@example.com", "$argon2id$fake");
    store.AddExperience(a, 10);
    store.AddExperience(b, -10);
    // Given with the larger id first, yet the snapshot below must have a in front: the pair is
    // kept in order of id.
    store.AddFriendship(c, a, 5);
    store.AddOffer(b, c, 5);
    store.AddLike(a, b, 20000);
    store.AddLike(a, b, 19000);
    // The zero byte inside shows that the picture is stored as binary data and not cut off like a
    // C string. The second checkpoint of table 7 has one for the same reason.
    store.SetAvatar(b, {0xFF, 0xD8, 0x00, 0x01}, 77, 2);
    const int32_t tables = store.ReserveTableIds(100);
    // The first block covers tables to tables + 99. The next has to start above it, but not
    // directly above, so a store is free to leave a gap.
    EXPECT_GT(store.ReserveTableIds(1), tables + 99);
    store.SaveCheckpoint({7, 1, a, -3, {1, 2, 3}}, 0);
    store.SaveCheckpoint({7, 1, a, -3, {4, 0, 5}}, 0);
    store.SaveCheckpoint({8, 2, a, b, {6}}, 0);
    // Table 8 must be missing from the snapshot, which leaves table 7 as the only one.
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
    // An identical report must be accepted as one more count and not refused as a duplicate. The
    // sums have a test of their own below.
    store.CountReport({20000, "Android", "Russian", "com.example", "AppStart", ""});
    store.AddWordSuggestion("слово", a, 0);
    store.Commit();

    // Refusals: a second account with the same address, a relation to nobody, a repeated like.
    // A write sent ahead (PostgreSQL's pipeline) is refused at the latest by the commit.
    const auto refuses = [&store](const std::function<void()>& write) {
        store.Begin();
        bool isRefused = false;
        // The write and the commit stand in the same try because either may be the one that
        // throws. Any exception other than StoreError goes through and fails the test.
        try {
            write();
            store.Commit();
        } catch (const StoreError&) {
            isRefused = true;
        }
        // After a refusal the transaction may still be open, and the rollback ends it before the
        // next Begin.
        store.Rollback();
        return isRefused;
    };
    EXPECT_TRUE(refuses([&] { store.SetEmailAccount(b, "b", "anya@example.com", "h"); }));
    EXPECT_TRUE(refuses([&] { store.AddFriendship(a, 99999, 0); }));
    EXPECT_TRUE(refuses([&] { store.AddLike(a, b, 20000); }));
    // A refused write takes the rest of its transaction with it; a rollback undoes what was sent.
    EXPECT_TRUE(refuses([&] {
        // The new name is valid by itself, but the repeated like after it makes the whole
        // transaction fail. Account c must therefore still be called c in the snapshot, as it must
        // after the rollback that follows.
        store.SetName(c, "never");
        store.AddLike(a, b, 20000);
    }));
    store.Begin();
    store.SetName(c, "undone");
    store.Rollback();

    // Likes from day 19500 on are loaded, so the one of day 20000 appears and the one of 19000
    // does not, while the count on account b includes both.
    const StoreSnapshot snapshot = store.Load(19500);
    ASSERT_EQ(snapshot.accounts.size(), 3u);
    EXPECT_EQ(snapshot.accounts[2].name, "c");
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
    // An account without a picture gives an empty optional, not an empty picture.
    EXPECT_FALSE(store.Picture(c).has_value());
    const auto found = store.FindGame(5);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->result0, -1);
    EXPECT_EQ(found->startWord, "книга");
    EXPECT_FALSE(store.FindGame(6).has_value());
}

TEST_P(StoreContractTest, NumbersAutomaticAccountsInTheirNames) {
    Store& store = *store_;
    std::array<int32_t, 3> ids{};
    store.Begin();
    // The number comes back through the pointer. It is read only after the commit, since a store
    // that sends its writes ahead may not know it earlier, and ids has to live at least that long.
    for (int32_t& id : ids) store.CreateNumberedAccount(Guest("Гость"), &id);
    store.Commit();
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
    const StoreSnapshot snapshot = store.Load(0);
    ASSERT_EQ(snapshot.accounts.size(), 3u);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        EXPECT_EQ(snapshot.accounts[k].id, ids[k]);
        // The number is added to the given name without a space, so the account with id 2 is
        // called Гость2.
        EXPECT_EQ(snapshot.accounts[k].name, "Гость" + std::to_string(ids[k]));
    }
}

TEST_P(StoreContractTest, ListsAcceptsAndRejectsWordSuggestions) {
    Store& store = *store_;
    store.Begin();
    const int32_t a = store.CreateAccount(Guest("a"));
    const int32_t b = store.CreateAccount(Guest("b"));
    store.AddWordSuggestion("ъо", a, 100);
    store.AddWordSuggestion("ъо", b, 50);
    store.AddWordSuggestion("ъо", b, 70);  // once per account
    store.AddWordSuggestion("бяка", a, 80);
    store.AddWordSuggestion("ага", a, 90);
    store.Commit();
    // Each entry holds the word, how many accounts suggested it and the earliest time. For the
    // first word a came at 100 and b at 50, which gives 2 and 50; b's repeat at 70 changes
    // neither. The words with one suggestion each are sorted by spelling, so 90 stands before 80.
    const std::vector<WordSuggestionRecord> expected = {{"ъо", 2, 50}, {"ага", 1, 90}, {"бяка", 1, 80}};
    EXPECT_EQ(store.WordSuggestions(), expected) << "the most suggested first, then by word";
    EXPECT_TRUE(store.AcceptedWords().empty());

    store.Begin();
    store.AcceptWord("ъо", 200);
    store.AcceptWord("ъо", 300);  // twice is once
    // Rejecting takes the word off the list of suggestions without adding it to the accepted ones;
    // accepting does both.
    store.RejectWord("бяка");
    store.RejectWord("нет");  // never suggested: nothing happens
    store.Commit();
    EXPECT_EQ(store.WordSuggestions(), (std::vector<WordSuggestionRecord>{{"ага", 1, 90}}));
    EXPECT_EQ(store.AcceptedWords(), std::vector<std::string>{"ъо"});
}

// The counts `promo-stats` prints: per type and subject over every day, platform and sender.
TEST_P(StoreContractTest, SumsTheReportsPerTypeAndTarget) {
    // Five reports come down to three totals. The two for com.words differ in day, platform,
    // language and sender and still add up to 2, while the two equal AppStart reports give 2 by
    // counting the same thing twice.
    Store& store = *store_;
    store.Begin();
    store.CountReport({20000, "Android", "Russian", "org.a", "CrosspromoTransition", "com.words"});
    store.CountReport({20001, "iOS", "English", "org.b", "CrosspromoTransition", "com.words"});
    store.CountReport({20001, "Android", "Russian", "org.a", "CrosspromoTransition", "com.numbers"});
    store.CountReport({20001, "Android", "Russian", "org.a", "AppStart", ""});
    store.CountReport({20001, "Android", "Russian", "org.a", "AppStart", ""});
    store.Commit();
    const std::vector<ReportTotal> totals = store.ReportTotals();
    ASSERT_EQ(totals.size(), 3u);
    // The totals are sorted by type and then by subject, so the checks can go by position.
    EXPECT_EQ(totals[0].type, "AppStart");
    EXPECT_EQ(totals[0].subject, "");
    EXPECT_EQ(totals[0].count, 2);
    EXPECT_EQ(totals[1].subject, "com.numbers");
    EXPECT_EQ(totals[1].count, 1);
    EXPECT_EQ(totals[2].subject, "com.words");
    EXPECT_EQ(totals[2].count, 2);
}

// The parameter is also the suffix of the test name, where GoogleTest allows only letters, digits
// and underscores. SetUp takes any name other than sqlite to be PostgreSQL, so a third backend
// needs a branch there too.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContractTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// A statement that returns rows, such as the SELECT of setval below, ends with a different success
// code than one that does not, so both are accepted. The result belongs to the caller and has to
// be cleared.
void Exec(pg_conn* db, const std::string& sql) {
    pg_result* result = PQexec(db, sql.c_str());
    EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(db);
    PQclear(result);
}

// Lets 16 connections reserve blocks at the same time, notes every block, and after all threads
// have ended checks that no two overlap. Gaps between blocks are allowed.
TEST(PostgresTableNumbers, TakersAtTheSameMomentNeverShareANumber) {
    std::optional<std::string> whyNot;
    PostgresServer& server = SharedPostgres(whyNot);
    if (whyNot) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    StoreContractTest::Wipe(server.Uri());
    // This store exists only for the migration and closes at the end of the statement. With the
    // schema in place before the threads start, none of them has to migrate.
    OpenStore(server.TcpUri(), false)->Migrate();
    // Each taker is a connection of its own, as another server process would be; they start
    // together and take blocks of different sizes, some beside other writes in the transaction.
    constexpr int takers = 16;
    constexpr int rounds = 30;
    // Each thread writes only to its own element, and the outer vectors keep their size, so no
    // lock is needed.
    std::vector<std::vector<std::pair<int64_t, int64_t>>> blocks(takers);
    std::vector<std::string> failures(takers);
    std::barrier start(takers);
    std::vector<std::thread> threads;
    for (int k = 0; k < takers; ++k) {
        threads.emplace_back([&, k] {
            try {
                // Connecting comes before the barrier, so that differences in connection time do
                // not spread out the starts.
                const auto store = OpenStore(server.TcpUri(), false);
                start.arrive_and_wait();
                for (int round = 0; round < rounds; ++round) {
                    // Gives sizes from 1 to 40 that vary with taker and round: taker 3 in round 2
                    // has 21 + 26 = 47, which leaves 7 and so a block of 8.
                    const int32_t count = 1 + (k * 7 + round * 13) % 40;
                    store->Begin();
                    // Every third round has another write in the same transaction. The table id is
                    // different for each taker and round, as rounds stay below 1000: taker 2 in
                    // round 27 writes table 2027.
                    if (round % 3 == 0) store->SaveCheckpoint({k * 1000 + round, 1, 1, -1, {1}}, 0);
                    const int32_t first = store->ReserveTableIds(count);
                    store->Commit();
                    // Noted only after the commit, as an inclusive range: 8 numbers from 501 on
                    // end at 508. The sum is done in 64 bits so that it cannot overflow.
                    blocks[static_cast<std::size_t>(k)].emplace_back(first, int64_t{first} + count - 1);
                }
            } catch (const std::exception& error) {
                // An exception that left the thread function would end the whole program, so its
                // text is kept and judged after the join.
                failures[static_cast<std::size_t>(k)] = error.what();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::pair<int64_t, int64_t>> all;
    for (int k = 0; k < takers; ++k) {
        EXPECT_EQ(failures[static_cast<std::size_t>(k)], "") << "taker " << k;
        all.insert(all.end(), blocks[static_cast<std::size_t>(k)].begin(), blocks[static_cast<std::size_t>(k)].end());
    }
    // With 16 takers and 30 rounds, 480 blocks must have been noted. A taker that stopped early
    // would otherwise make the overlap check easier to pass.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(takers * rounds));
    std::sort(all.begin(), all.end());
    EXPECT_GT(all.front().first, 0);
    // Once the blocks are sorted by their first number, comparing neighbours is enough: if each
    // starts after the one before it ends, no two of them can share a number.
    for (std::size_t k = 1; k < all.size(); ++k) {
        EXPECT_GT(all[k].first, all[k - 1].second)
            << "blocks [" << all[k - 1].first << ", " << all[k - 1].second << "] and [" << all[k].first << ", "
            << all[k].second << "] share numbers";
    }
}

TEST(PostgresTableNumbers, AnUpgradedStoreGoesOnWhereItsSequenceStood) {
    std::optional<std::string> whyNot;
    PostgresServer& server = SharedPostgres(whyNot);
    if (whyNot) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    StoreContractTest::Wipe(server.Uri());
    // A store of the first schema version whose sequence has handed out 1 to 500.
    pg_conn* db = PQconnectdb(server.Uri().c_str());
    // Builds the old store by hand, as Migrate would go straight to the newest version.
    Exec(db, "CREATE TABLE meta (key text PRIMARY KEY, value text NOT NULL)");
    Exec(db, PostgresMigrations()[0]);
    // Tells Migrate that the first step is done, so that it continues with the second and does not
    // create the same tables again.
    Exec(db, "INSERT INTO meta (key, value) VALUES ('schema_version', '1')");
    // With two arguments setval marks 500 as already used, so the next number from the sequence
    // would be 501.
    Exec(db, "SELECT setval('table_id_seq', 500)");
    PQfinish(db);
    const auto store = OpenStore(server.Uri(), false);
    // The version reached equals the number of steps, so this check follows by itself when a step
    // is added.
    EXPECT_EQ(store->Migrate(), static_cast<int>(PostgresMigrations().size()));
    store->Begin();
    // The counter has to take over from the sequence: 10 numbers from 501 on reach 510, and the
    // next block starts at 511. Starting again at 1 would give out numbers that are already in
    // use.
    EXPECT_EQ(store->ReserveTableIds(10), 501);
    EXPECT_EQ(store->ReserveTableIds(1), 511);
    store->Commit();
}

}  // namespace
}  // namespace LettrixServer
