// Several lettrix-server nodes on one PostgreSQL: start-up at the same moment on an empty
// database, accounts and sessions that cross nodes.
#include "tests/server/PlayerModel.h"
#include "tests/server/PostgresServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestClient.h"

#include "engine/SocialRecords.h"
#include "engine/Utf.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <signal.h>

#include <array>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// A new, empty database on the test's PostgreSQL; its address.
std::string FreshDatabase(const PostgresServer& postgres, const std::string& name) {
    // PQconnectdb hands back a connection object even when it fails to connect, so the failure
    // path must call PQfinish as well.
    PGconn* db = PQconnectdb(postgres.Uri().c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        PQfinish(db);
        throw std::runtime_error("cannot reach the test's PostgreSQL");
    }
    // A database name cannot be a bound parameter, so it goes into the statement as it is.
    // Unquoted names fold to lower case while the address built below keeps its letters, so pass
    // plain lower-case names such as "start0" or "game".
    PGresult* created = PQexec(db, ("CREATE DATABASE " + name).c_str());
    // The status is taken before the result is freed, and both libpq objects are released before
    // the throw, so a failure leaks neither.
    const bool isCreated = PQresultStatus(created) == PGRES_COMMAND_OK;
    PQclear(created);
    PQfinish(db);
    if (!isCreated) throw std::runtime_error("cannot create database " + name);
    std::string uri = postgres.Uri();
    // Swaps the 10 characters "/postgres?" for the new name: ".../postgres?x" becomes
    // ".../start0?x". The server's address must therefore name the database postgres and carry a
    // "?"; without that text find gives npos and replace throws std::out_of_range.
    uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
    return uri;
}

// The first value of the first row a query gives, or nullopt (no row, NULL, or a failure).
std::optional<std::string> QueryValue(const std::string& uri, const std::string& sql) {
    // Each call opens its own connection, so it reads what is committed at that moment. The
    // connection status needs no check here: on a failed one the result's status is not
    // PGRES_TUPLES_OK, and the answer is nullopt.
    PGconn* db = PQconnectdb(uri.c_str());
    PGresult* result = PQexec(db, sql.c_str());
    std::optional<std::string> value;
    // The row count is tested before cell (0, 0) is touched, and NULL separately, because
    // PQgetvalue gives an empty string for it. Values come as text, so callers compare a count
    // with "1" and a boolean with "t".
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 && !PQgetisnull(result, 0, 0))
        value = PQgetvalue(result, 0, 0);
    // The value was copied into the string above; the pointer from PQgetvalue dies with the
    // result.
    PQclear(result);
    PQfinish(db);
    return value;
}

// The node number a server took, from its log.
int32_t NodeIdOf(const ServerProcess& server) {
    // Takes the first "node " in the log and the ": joined" after it. With "node 7: joined" at
    // position 0, joined is 6 and the number is the 6 - 0 - 5 = 1 character from position 5, "7".
    // Without such a line the answer is 0.
    const std::string log = server.Log();
    const std::size_t at = log.find("node ");
    const std::size_t joined = log.find(": joined", at);
    if (at == std::string::npos || joined == std::string::npos) return 0;
    return std::stoi(log.substr(at + 5, joined - at - 5));
}

// Waits (generously, for a loaded machine) until the condition holds.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s) {
    // The steady clock keeps the time limit right even when the system time is changed during a
    // test.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(100ms);
    }
    // One last look after the deadline: the condition may have come true during the final sleep.
    // It also means the condition is tried at least once, even with a timeout of zero.
    return condition();
}

// Nodes of one database, every one on its own loopback ports.
class NodeGroup {
public:
    // The settings are taken by value because they are changed here. The database address replaces
    // any "db" the caller gave, while "bot_after_seconds" is a default that leaves the caller's
    // own value alone. The processes are created here and launched by StartTogether.
    NodeGroup(const std::string& uri, std::size_t count, std::map<std::string, std::string> settings = {}) {
        settings["db"] = uri;
        settings.try_emplace("bot_after_seconds", "30");
        for (std::size_t k = 0; k < count; ++k) nodes_.push_back(std::make_unique<ServerProcess>(settings));
    }
    // Starts every node at the same moment; false when one of them did not come up.
    bool StartTogether() {
        std::vector<std::thread> starters;
        // One int per node, not vector<bool>: the threads write neighbouring elements at the same
        // time, and packed bits would make that a data race.
        std::vector<int> isStarted(nodes_.size(), 0);
        for (std::size_t k = 0; k < nodes_.size(); ++k) {
            // k is captured by value since the loop goes on changing it; the flags are captured by
            // reference, which holds because every thread is joined before this method returns.
            starters.emplace_back([this, k, &isStarted] {
                // An exception that leaves a thread's function ends the whole test program, so a
                // failed start is caught here and shows as a flag still at 0.
                try {
                    nodes_[k]->Start();
                    isStarted[k] = 1;
                } catch (const std::exception&) {}
            });
        }
        // The flags may be read only after the joins, which also make the threads' writes visible
        // here.
        for (std::thread& starter : starters) starter.join();
        return std::all_of(isStarted.begin(), isStarted.end(), [](int started) { return started == 1; });
    }
    ServerProcess& operator[](std::size_t k) { return *nodes_[k]; }
    std::size_t Size() const { return nodes_.size(); }

private:
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

// Four rounds on four new databases give the start-up race four chances to go wrong. Within a
// round, each node in turn seats two new accounts of its own, and the table numbers are gathered
// over all three nodes.
TEST(NodeStart, ThreeStartedAtOnceOnAnEmptyDatabaseAllServeAndNumberTablesApart) {
    PostgresServer postgres;
    if (const auto whyNot = postgres.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        NodeGroup nodes(FreshDatabase(postgres, "start" + std::to_string(round)), 3);
        ASSERT_TRUE(nodes.StartTogether());
        // Shared by the nodes of one round and new for the next: numbers must differ within one
        // database, but may repeat in another.
        std::set<int32_t> tableIds;
        for (std::size_t k = 0; k < nodes.Size(); ++k) {
            TestClient a(nodes[k].TcpPort());
            TestClient b(nodes[k].TcpPort());
            ASSERT_GT(a.Register(), 0);
            ASSERT_GT(b.Register(), 0);
            a.Send(FindGameRequest{5, 1});
            b.Send(FindGameRequest{5, 1});
            const auto table = a.WaitFor<FindGameMessage>();
            ASSERT_TRUE(table.has_value());
            // insert().second is false when the number is already in the set, that is, when this
            // or an earlier node of the round gave it out.
            EXPECT_TRUE(tableIds.insert(table->tableID).second) << "table " << table->tableID << " given twice";
            // Giving up ends the game at once, and waiting for the other player's end message
            // makes sure the server has handled it before the next node's turn.
            a.Send(UserFoldRequest{0, 0, table->tableID});
            ASSERT_TRUE(b.WaitFor<EndGameMessage>().has_value());
        }
        // Stops the nodes by hand rather than leaving it to their destructors, so that the exit
        // code can be checked; the log is printed when it is not 0.
        for (std::size_t k = 0; k < nodes.Size(); ++k) EXPECT_EQ(nodes[k].Stop(), 0) << nodes[k].Log();
    }
}

// Three nodes of a fresh database, started together, as several nodes run.
class NodesTest : public ::testing::Test {
protected:
    // The order matters: PostgreSQL must run before the database is created, and the database must
    // exist before the nodes start. A skip here also skips the test body and leaves nodes_ null.
    // The lease of 2 seconds keeps the takeover tests short.
    void SetUp() override {
        if (const auto whyNot = postgres_.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
        uri_ = FreshDatabase(postgres_, "game");
        nodes_ = std::make_unique<NodeGroup>(
            uri_, 3, std::map<std::string, std::string>{{"nodes", "true"}, {"node_lease_seconds", "2"}});
        ASSERT_TRUE(nodes_->StartTogether());
    }
    // nodes_ is null when SetUp skipped or failed before creating the group, so it is checked
    // before any log is read.
    void TearDown() override {
        // What the nodes said, for a failure that happened inside one of them.
        if (!HasFailure() || !nodes_) return;
        for (std::size_t k = 0; k < nodes_->Size(); ++k) {
            const std::string log = (*nodes_)[k].Log();
            // Prints at most the last 4000 characters: a log of 5000 starts at 1000, a shorter one
            // is printed whole.
            std::cerr << "---- node " << k << "\n" << log.substr(log.size() > 4000 ? log.size() - 4000 : 0) << "\n";
        }
    }
    uint16_t Port(std::size_t node) { return (*nodes_)[node].TcpPort(); }
    // The node (by its index here) that owns the running table now, once it is not the one given.
    std::optional<std::size_t> OwnerOtherThan(int32_t tableId, std::size_t formerOwner) {
        // Stays empty when no other node takes the table within the default 30 seconds. The result
        // of the wait is not needed, since the optional itself tells the caller.
        std::optional<std::size_t> owner;
        Eventually([&] {
            const auto id =
                QueryValue(uri_, "SELECT owner_node FROM running_tables WHERE id = " + std::to_string(tableId));
            // The table row holds a node number, the tests use an index, and the logs link the
            // two: if the row says "2" and nodes_[1] logged "node 2: joined", the owner is 1. A
            // missing row skips the loop, and the former owner's number matches nothing, so both
            // mean another poll.
            for (std::size_t k = 0; id && k < nodes_->Size(); ++k) {
                if (k != formerOwner && NodeIdOf((*nodes_)[k]) == std::stoi(*id)) owner = k;
            }
            return owner.has_value();
        });
        return owner;
    }
    // Two new players at a table on the node; the one to move has made a word move, echoed to both.
    struct Pair {
        std::unique_ptr<TestClient> first, second;
        std::unique_ptr<PlayerModel> firstModel, secondModel;
        // Set last in PlayOneMove, so 0 means that some step failed and the models may be null.
        // Callers must check that it is above 0 before using the rest.
        int32_t tableId = 0;
    };
    // It returns a value, so the fatal ASSERT macros cannot be used here; each failed step returns
    // the pair early with tableId still 0.
    Pair PlayOneMove(std::size_t node) {
        Pair pair;
        pair.first = std::make_unique<TestClient>(Port(node));
        pair.second = std::make_unique<TestClient>(Port(node));
        pair.first->Register();
        pair.second->Register();
        pair.first->Send(FindGameRequest{5, 2});
        pair.second->Send(FindGameRequest{5, 2});
        const auto startA = pair.first->WaitFor<FindGameMessage>();
        const auto startB = pair.second->WaitFor<FindGameMessage>();
        if (!startA || !startB) return pair;
        pair.firstModel = std::make_unique<PlayerModel>(*startA);
        pair.secondModel = std::make_unique<PlayerModel>(*startB);
        // The two models show the same table from opposite sides, so exactly one client is to
        // move, and the word must come from that client's model.
        TestClient& mover = pair.firstModel->isMyMove ? *pair.first : *pair.second;
        const auto move = (pair.firstModel->isMyMove ? *pair.firstModel : *pair.secondModel).FindMove();
        if (!move) return pair;
        mover.Send(PlayerMoveRequest{move->row, move->column, move->c, move->word, 0, 0, startA->tableID});
        // Both echoes are awaited before the models change, so a returned pair holds a move the
        // server has acknowledged. The tests that kill or leave a node rely on this when they
        // compare turns.
        const auto echoA = pair.first->WaitFor<PlayerMoveMessage>();
        const auto echoB = pair.second->WaitFor<PlayerMoveMessage>();
        if (!echoA || !echoB) return pair;
        pair.firstModel->Apply(*echoA);
        pair.secondModel->Apply(*echoB);
        pair.tableId = startA->tableID;
        return pair;
    }

    PostgresServer postgres_;
    std::string uri_;
    std::unique_ptr<NodeGroup> nodes_;
};

// The account is read on each node in a different state: on node 1 before and after a won game, on
// node 2 afterwards and by email.
TEST_F(NodesTest, AnAccountMadeOnOneNodeSignsInOnTheOthersByTokenAndByEmailWithWhatItEarned) {
    TestClient a(Port(0));
    TestClient b(Port(0));
    const int32_t aId = a.Register();
    ASSERT_GT(b.Register(), 0);
    a.Send(RegByMailRequest{u"Анна", u"anna@example.org", a.TokenHex(), u"secret12"});
    ASSERT_TRUE(a.WaitFor<UserInfoMessage>().has_value());
    {
        // Node 1 has never seen the account: it reads it from the store.
        TestClient elsewhere(Port(1));
        // Besides checking the sign-in, this puts the account with 0 exp into node 1's memory,
        // which the later check on the same node needs.
        ASSERT_TRUE(elsewhere.SignIn(aId, a.TokenHex()));
        EXPECT_EQ(elsewhere.lastUserInfo->name, u"Анна");
        EXPECT_EQ(elsewhere.lastUserInfo->exp, 0);
    }
    // The sign-in on node 1 replaced the session of a, so the account needs a new connection to
    // play on node 0.
    TestClient again(Port(0));
    ASSERT_TRUE(again.SignIn(aId, a.TokenHex()));
    again.Send(FindGameRequest{5, 1});
    b.Send(FindGameRequest{5, 1});
    const auto table = b.WaitFor<FindGameMessage>();
    ASSERT_TRUE(table.has_value());
    b.Send(UserFoldRequest{0, 0, table->tableID});
    // b gave up, so this account wins, and its exp goes from 0 to 10.
    ASSERT_EQ(again.WaitFor<EndGameMessage>()->result, 1);
    // Node 1 holds a copy from before the game: the store's change reaches it.
    TestClient byToken(Port(1));
    bool isCurrent = false;
    // News of the change takes a moment to reach node 1, so the sign-in is repeated up to 50 times
    // with 100 ms pauses, about five seconds plus the time of the sign-ins.
    for (int attempt = 0; attempt < 50 && !isCurrent; ++attempt) {
        ASSERT_TRUE(byToken.SignIn(aId, a.TokenHex()));
        isCurrent = byToken.lastUserInfo->exp == 10;
        if (!isCurrent) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(isCurrent);
    TestClient byMail(Port(2));
    // The address is written with other capitals than at registration and must still find the
    // account.
    byMail.Send(AuthByMailRequest{u"Anna@Example.org", u"secret12", 1});
    const auto info = byMail.WaitFor<UserInfoMessage>(10s);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->userID, aId);
    EXPECT_EQ(info->exp, 10);
}

TEST_F(NodesTest, ASignInOnAnotherNodeSendsTheFirstSessionOtherDeviceWithinASecond) {
    TestClient first(Port(0));
    const int32_t id = first.Register();
    // A full round trip first, so that the session is known to work on node 0 before another node
    // replaces it.
    first.Send(PingRequest{});
    ASSERT_TRUE(first.WaitFor<PingMessage>().has_value());
    TestClient second(Port(1));
    ASSERT_TRUE(second.SignIn(id, first.TokenHex()));
    EXPECT_TRUE(first.WaitFor<ConnectFromOtherDeviceMessage>(1s).has_value());
    EXPECT_TRUE(first.IsClosedByServer());
    // And back: the newest sign-in wins wherever it lands, and the session it replaced stays alone.
    TestClient third(Port(2));
    ASSERT_TRUE(third.SignIn(id, first.TokenHex()));
    EXPECT_TRUE(second.WaitFor<ConnectFromOtherDeviceMessage>(1s).has_value());
    third.Send(PingRequest{});
    EXPECT_TRUE(third.WaitFor<PingMessage>().has_value());
    // Silence can only be checked by waiting. A notice meant for one of the replaced sessions but
    // sent to the newest would show up in this half second.
    EXPECT_FALSE(third.Receives<ConnectFromOtherDeviceMessage>(500ms));
}

TEST_F(NodesTest, FriendshipsLikesAndInvitationsReachThePersonOnAnotherNode) {
    TestClient a(Port(0));
    TestClient b(Port(1));
    const int32_t aId = a.Register();
    const int32_t bId = b.Register();
    // b's node records its sign-in a moment after its answer.
    ASSERT_TRUE(Eventually([&] {
        return QueryValue(uri_, "SELECT count(*) FROM presence WHERE account_id = " + std::to_string(bId)) == "1";
    }));
    // The second field is 0 to offer friendship and 1 to accept it, as in b's answer below.
    a.Send(InviteFriendRequest{bId, 0});
    ASSERT_TRUE(a.WaitFor<InviteFriendMessage>().has_value());
    const auto offered = b.WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(offered.has_value());
    // The status is written from the receiver's side: b learns that it was invited, and by whom.
    EXPECT_EQ(offered->status, static_cast<int8_t>(FriendInvite::Status::YouInvitedByThisPerson));
    EXPECT_EQ(offered->userID, aId);
    // The offer made on node 0 is on node 1's list, and accepting it there makes friends.
    b.Send(FriendsGetRequest{});
    const auto offers = b.WaitFor<FriendsGetMessage>();
    ASSERT_TRUE(offers.has_value());
    ASSERT_EQ(offers->friends.size(), 1u);
    EXPECT_EQ(offers->friends[0].userID, aId);
    EXPECT_EQ(offers->friends[0].online, 1);
    b.Send(InviteFriendRequest{aId, 1});
    ASSERT_TRUE(b.WaitFor<InviteFriendMessage>().has_value());
    const auto accepted = a.WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->status, static_cast<int8_t>(FriendInvite::Status::YouAreFriends));
    a.Send(FriendsGetRequest{});
    const auto friends = a.WaitFor<FriendsGetMessage>();
    ASSERT_TRUE(friends.has_value());
    ASSERT_EQ(friends->friends.size(), 1u);
    EXPECT_EQ(friends->friends[0].userID, bId);
    EXPECT_EQ(friends->friends[0].online, 1);
    a.Send(AddLikeRequest{bId});
    // Both sides get a message with different values: 0 for a, who gave the like, and 1 for b, who
    // received it.
    EXPECT_EQ(a.WaitFor<AddLikeMessage>()->value, 0);
    EXPECT_EQ(b.WaitFor<AddLikeMessage>()->value, 1);
    a.Send(PlayWithFriendRequest{bId, static_cast<uint8_t>(PlayInvite::Action::Request), 5, 1});
    const auto invited = b.WaitFor<PlayWithFriendMessage>();
    ASSERT_TRUE(invited.has_value());
    EXPECT_EQ(invited->userID, aId);
    EXPECT_EQ(invited->action, static_cast<uint8_t>(PlayInvite::Action::Request));
    // Accepted on node 1: the table forms where the invitation was made, and plays from both nodes.
    b.Send(PlayWithFriendRequest{aId, static_cast<uint8_t>(PlayInvite::Action::Accept), 5, 1});
    const auto answer = a.WaitFor<PlayWithFriendMessage>();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->action, static_cast<uint8_t>(PlayInvite::Action::Accept));
    const auto tableAtA = a.WaitFor<FindGameMessage>();
    const auto tableAtB = b.WaitFor<FindGameMessage>();
    ASSERT_TRUE(tableAtA && tableAtB);
    EXPECT_EQ(tableAtA->tableID, tableAtB->tableID);
    EXPECT_EQ(tableAtB->opponentID, aId);
    // b gives up through node 1 although the table was formed on node 0, so the request and both
    // end messages must cross nodes.
    b.Send(UserFoldRequest{0, 0, tableAtB->tableID});
    EXPECT_EQ(a.WaitFor<EndGameMessage>()->result, 1);
    EXPECT_EQ(b.WaitFor<EndGameMessage>()->result, 0);
    // Gone from node 1: offline on node 0's list once node 1 has said so.
    b.Disconnect();
    bool isOffline = false;
    for (int attempt = 0; attempt < 50 && !isOffline; ++attempt) {
        a.Send(FriendsGetRequest{});
        const auto list = a.WaitFor<FriendsGetMessage>();
        // The size is tested before the first element is read; a missing answer or a list of
        // another length counts as not yet offline and is asked for again.
        isOffline = list && list->friends.size() == 1 && list->friends[0].online == 0;
        if (!isOffline) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(isOffline);
}

TEST_F(NodesTest, TwoPlayersSearchingOnDifferentNodesMeetAndPlayAWholeGameWithOneResult) {
    TestClient first(Port(0)), second(Port(1));
    const int32_t firstId = first.Register();
    const int32_t secondId = second.Register();
    first.Send(FindGameRequest{5, 1});
    second.Send(FindGameRequest{5, 1});
    // The 10-second wait is shorter than the 30 seconds of bot_after_seconds, so a game that
    // starts in time is one between the two searching people.
    const auto startFirst = first.WaitFor<FindGameMessage>(10s);
    const auto startSecond = second.WaitFor<FindGameMessage>(10s);
    ASSERT_TRUE(startFirst && startSecond);
    ASSERT_EQ(startFirst->tableID, startSecond->tableID);
    EXPECT_EQ(startFirst->opponentID, secondId);  // a person, not a computer player
    EXPECT_EQ(startSecond->opponentID, firstId);
    EXPECT_EQ(startFirst->opponentName, u"Гость" + LettrixGame::Utf8ToUtf16(std::to_string(secondId)).value());
    // 0 means that the receiver moves first, so the two messages must hold 0 and 1 in either
    // order.
    EXPECT_EQ(startFirst->cheyHod, 1 - startSecond->cheyHod);
    const int32_t tableId = startFirst->tableID;
    PlayerModel firstModel(*startFirst), secondModel(*startSecond);
    std::optional<EndGameMessage> firstEnd;
    // Each turn asks the mover's model for a word, sends it or a skip, and applies both echoes, so
    // the models stay in step with the server. The limit of 80 turns stops a game that would not
    // end.
    for (int turn = 0; turn < 80 && !firstEnd; ++turn) {
        const bool isFirstToMove = firstModel.isMyMove;
        TestClient& mover = isFirstToMove ? first : second;
        const auto move = (isFirstToMove ? firstModel : secondModel).FindMove();
        if (move) mover.Send(PlayerMoveRequest{move->row, move->column, move->c, move->word, 0, 0, tableId});
        else mover.Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, tableId});
        const auto atFirst = first.WaitFor<PlayerMoveMessage>();
        const auto atSecond = second.WaitFor<PlayerMoveMessage>();
        ASSERT_TRUE(atFirst && atSecond) << "turn " << turn;
        EXPECT_EQ(atFirst->mover, isFirstToMove ? 0 : 1);
        EXPECT_EQ(atSecond->mover, isFirstToMove ? 1 : 0);
        EXPECT_EQ(atFirst->word, atSecond->word);
        firstModel.Apply(*atFirst);
        secondModel.Apply(*atSecond);
        // A short wait each turn, so that the end is noticed before a move is sent to a finished
        // table. It costs up to 200 ms a turn, or 16 seconds over 80 turns.
        firstEnd = first.WaitFor<EndGameMessage>(200ms);
    }
    ASSERT_TRUE(firstEnd.has_value());
    const auto secondEnd = second.WaitFor<EndGameMessage>();
    ASSERT_TRUE(secondEnd.has_value());
    // A draw is -1 on both sides; otherwise one side has 1 and the other 0, so each is 1 minus the
    // other.
    if (firstEnd->result == -1) EXPECT_EQ(secondEnd->result, -1);
    else EXPECT_EQ(firstEnd->result, 1 - secondEnd->result);
    EXPECT_EQ(firstModel.turns, secondModel.turns);
    const std::string table = std::to_string(tableId);
    // The row may come a moment after the end messages, so it is polled. The exp values below are
    // read once without a wait, so they must be stored by the time this row is seen.
    EXPECT_TRUE(Eventually([&] { return QueryValue(uri_, "SELECT count(*) FROM games WHERE id = " + table) == "1"; }));
    const auto expOf = [&](int32_t id) {
        return QueryValue(uri_, "SELECT exp FROM accounts WHERE id = " + std::to_string(id)).value_or("?");
    };
    // A win is worth 10 exp; a loss or a draw leaves a new account at 0.
    const std::string expected = firstEnd->result == 1 ? "10" : "0";
    EXPECT_EQ(expOf(firstId), expected);
    EXPECT_EQ(expOf(secondId), secondEnd->result == 1 ? "10" : "0");
    EXPECT_EQ(QueryValue(uri_, "SELECT count(*) FROM match_queue"), "0");
}

TEST_F(NodesTest, APlayerWhoAsksForAnotherGameOnItsNodeGivesUpItsTableAtTheOwner) {
    TestClient first(Port(0)), second(Port(1));
    first.Register();
    second.Register();
    first.Send(FindGameRequest{5, 1});
    second.Send(FindGameRequest{5, 1});
    const auto start = first.WaitFor<FindGameMessage>(10s);
    // Waiting for the second player's start as well makes sure that its next request comes from
    // someone already at a table.
    ASSERT_TRUE(start && second.WaitFor<FindGameMessage>(10s));
    second.Send(FindGameRequest{5, 1});
    // Asking for a new game counts as giving up the old one, so the player left behind wins.
    EXPECT_EQ(first.WaitFor<EndGameMessage>()->result, 1);
    EXPECT_TRUE(Eventually([&] {
        return QueryValue(uri_, "SELECT count(*) FROM games WHERE id = " + std::to_string(start->tableID)) == "1";
    }));
}

TEST_F(NodesTest, PlayersOnDifferentNodesPlayARematchAtTheSameOwner) {
    TestClient first(Port(0)), second(Port(1));
    first.Register();
    second.Register();
    first.Send(FindGameRequest{5, 2});
    second.Send(FindGameRequest{5, 2});
    const auto start = first.WaitFor<FindGameMessage>(10s);
    ASSERT_TRUE(start && second.WaitFor<FindGameMessage>(10s));
    second.Send(UserFoldRequest{0, 0, start->tableID});
    ASSERT_EQ(first.WaitFor<EndGameMessage>()->result, 1);
    ASSERT_EQ(second.WaitFor<EndGameMessage>()->result, 0);
    first.Send(UserWantRevengeRequest{5});
    second.Send(UserWantRevengeRequest{5});
    const auto againFirst = first.WaitFor<FindGameMessage>();
    const auto againSecond = second.WaitFor<FindGameMessage>();
    ASSERT_TRUE(againFirst && againSecond);
    EXPECT_EQ(againFirst->tableID, againSecond->tableID);
    EXPECT_NE(againFirst->tableID, start->tableID);
    // The new table's moves reach it from both nodes.
    const bool isFirstToMove = againFirst->cheyHod == 0;
    const PlayerModel model(isFirstToMove ? *againFirst : *againSecond);
    const auto move = model.FindMove();
    ASSERT_TRUE(move.has_value());
    (isFirstToMove ? first : second)
        .Send(PlayerMoveRequest{move->row, move->column, move->c, move->word, 0, 0, againFirst->tableID});
    EXPECT_TRUE(first.WaitFor<PlayerMoveMessage>().has_value());
    EXPECT_TRUE(second.WaitFor<PlayerMoveMessage>().has_value());
}

TEST_F(NodesTest, APlayerWhoRejoinsThroughAnotherNodePlaysOnWithEveryEchoOnBothSides) {
    // The game starts with both players on node 0, which stays the owner; only the second player's
    // connection moves to node 2.
    Pair pair = PlayOneMove(0);
    ASSERT_GT(pair.tableId, 0);
    pair.second->Disconnect();
    TestClient second(Port(2));
    ASSERT_TRUE(second.SignIn(pair.second->AccountId(), pair.second->TokenHex()));
    second.Send(TableReconnectRequest{second.AccountId(), pair.tableId});
    const auto full = second.WaitFor<FullTableInfoMessage>();
    ASSERT_TRUE(full.has_value());
    // The table sent on rejoining must list the same turns the second player's model had before
    // the break. That model is kept and used for the moves that follow.
    EXPECT_EQ(full->words, pair.secondModel->turns);
    // Four turns let both sides move, so moves and echoes pass between node 0 and node 2 in both
    // directions.
    for (int turn = 0; turn < 4; ++turn) {
        const bool isFirstToMove = pair.firstModel->isMyMove;
        PlayerModel& model = isFirstToMove ? *pair.firstModel : *pair.secondModel;
        TestClient& mover = isFirstToMove ? *pair.first : second;
        const auto move = model.FindMove();
        if (move) mover.Send(PlayerMoveRequest{move->row, move->column, move->c, move->word, 0, 0, pair.tableId});
        else mover.Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, pair.tableId});
        const auto atFirst = pair.first->WaitFor<PlayerMoveMessage>();
        const auto atSecond = second.WaitFor<PlayerMoveMessage>();
        ASSERT_TRUE(atFirst && atSecond) << "turn " << turn;
        EXPECT_EQ(atFirst->mover, isFirstToMove ? 0 : 1);
        EXPECT_EQ(atSecond->mover, isFirstToMove ? 1 : 0);
        EXPECT_EQ(atFirst->word, atSecond->word);
        pair.firstModel->Apply(*atFirst);
        pair.secondModel->Apply(*atSecond);
    }
    second.Send(GetMoveTimeRequest{pair.tableId});
    EXPECT_TRUE(second.WaitFor<GetMoveTimeMessage>().has_value());
    second.Send(UserFoldRequest{0, 0, pair.tableId});
    EXPECT_EQ(second.WaitFor<EndGameMessage>()->result, 0);
    EXPECT_EQ(pair.first->WaitFor<EndGameMessage>()->result, 1);
    EXPECT_TRUE(Eventually([&] {
        return QueryValue(uri_, "SELECT count(*) FROM games WHERE id = " + std::to_string(pair.tableId)) == "1";
    }));
}

TEST_F(NodesTest, ANodeStartedLaterLeavesTheRunningTablesOfLiveNodesAlone) {
    Pair pair = PlayOneMove(0);
    ASSERT_GT(pair.tableId, 0);
    // This node stands outside the fixture's group, so it needs the same settings spelled out,
    // above all the same database and lease.
    ServerProcess later({{"db", uri_}, {"nodes", "true"}, {"node_lease_seconds", "2"}, {"bot_after_seconds", "30"}});
    later.Start();
    std::this_thread::sleep_for(2s);  // several heartbeats, each a chance to claim
    EXPECT_EQ(QueryValue(uri_, "SELECT owner_node FROM running_tables WHERE id = " + std::to_string(pair.tableId)),
              std::to_string(NodeIdOf((*nodes_)[0])));
    // The table plays on where it is, and only there.
    PlayerModel& model = pair.firstModel->isMyMove ? *pair.firstModel : *pair.secondModel;
    TestClient& mover = pair.firstModel->isMyMove ? *pair.first : *pair.second;
    const auto move = model.FindMove();
    ASSERT_TRUE(move.has_value());
    mover.Send(PlayerMoveRequest{move->row, move->column, move->c, move->word, 0, 0, pair.tableId});
    EXPECT_TRUE(pair.first->WaitFor<PlayerMoveMessage>().has_value());
    EXPECT_TRUE(pair.second->WaitFor<PlayerMoveMessage>().has_value());
    EXPECT_EQ(later.Stop(), 0);
}

TEST_F(NodesTest, ATableOfAKilledNodeIsTakenOverByASurvivorAndPlaysOnWithItsMoves) {
    Pair pair = PlayOneMove(0);
    ASSERT_GT(pair.tableId, 0);
    // SIGKILL cannot be caught, so the node gets no chance to hand over its tables or tidy the
    // database. The expected code is 128 plus the signal number, 137 on Linux.
    ASSERT_EQ((*nodes_)[0].Stop(SIGKILL), 128 + SIGKILL);
    const auto owner = OwnerOtherThan(pair.tableId, 0);
    ASSERT_TRUE(owner.has_value());
    // One player comes back through the new owner, the other through the other survivor.
    const std::size_t other = *owner == 1 ? 2 : 1;
    TestClient first(Port(*owner)), second(Port(other));
    ASSERT_TRUE(first.SignIn(pair.first->AccountId(), pair.first->TokenHex()));
    ASSERT_TRUE(second.SignIn(pair.second->AccountId(), pair.second->TokenHex()));
    bool isBack = false;
    std::optional<FullTableInfoMessage> full;
    for (int attempt = 0; attempt < 50 && !isBack; ++attempt) {
        // The survivor loads the table a moment after its claim.
        first.Send(TableReconnectRequest{first.AccountId(), pair.tableId});
        full = first.WaitFor<FullTableInfoMessage>(1s);
        isBack = full.has_value();
    }
    ASSERT_TRUE(isBack);
    EXPECT_EQ(full->words, pair.firstModel->turns);  // the acknowledged move is there
    second.Send(TableReconnectRequest{second.AccountId(), pair.tableId});
    ASSERT_TRUE(second.WaitFor<FullTableInfoMessage>().has_value());
    // Sent through the node that does not own the table, so the takeover must also have routed
    // this player's requests to the new owner.
    second.Send(UserFoldRequest{0, 0, pair.tableId});
    EXPECT_EQ(first.WaitFor<EndGameMessage>()->result, 1);
    EXPECT_TRUE(Eventually([&] {
        return QueryValue(uri_, "SELECT count(*) FROM games WHERE id = " + std::to_string(pair.tableId)) == "1";
    }));
}

TEST_F(NodesTest, APausedOwnerThatWakesAfterItsLeaseChangesNothing) {
    Pair pair = PlayOneMove(0);
    ASSERT_GT(pair.tableId, 0);
    ServerProcess& old = (*nodes_)[0];
    // SIGSTOP freezes the process but leaves its sockets open, so its clients see no disconnect
    // and what they send waits in the system's buffers.
    ASSERT_EQ(kill(old.Pid(), SIGSTOP), 0);
    // While it sleeps, its players give up there: the old owner reads that only when it wakes.
    pair.first->Send(UserFoldRequest{0, 0, pair.tableId});
    const auto owner = OwnerOtherThan(pair.tableId, 0);
    ASSERT_TRUE(owner.has_value());
    {
        TestClient first(Port(*owner)), second(Port(*owner));
        ASSERT_TRUE(first.SignIn(pair.first->AccountId(), pair.first->TokenHex()));
        ASSERT_TRUE(second.SignIn(pair.second->AccountId(), pair.second->TokenHex()));
        bool isBack = false;
        for (int attempt = 0; attempt < 50 && !isBack; ++attempt) {
            second.Send(TableReconnectRequest{second.AccountId(), pair.tableId});
            isBack = second.WaitFor<FullTableInfoMessage>(1s).has_value();
        }
        ASSERT_TRUE(isBack);
        first.Send(TableReconnectRequest{first.AccountId(), pair.tableId});
        ASSERT_TRUE(first.WaitFor<FullTableInfoMessage>().has_value());
        // Here the second player gives up, the opposite of the request waiting at the old owner.
        // The two outcomes name different winners, so the stored result tells which node wrote it.
        second.Send(UserFoldRequest{0, 0, pair.tableId});
        ASSERT_EQ(first.WaitFor<EndGameMessage>()->result, 1);
    }
    const std::string table = std::to_string(pair.tableId);
    const auto exp = [&](int32_t id) {
        return QueryValue(uri_, "SELECT exp FROM accounts WHERE id = " + std::to_string(id)).value_or("?");
    };
    // The survivor's result must be stored before the old owner wakes; otherwise a late write
    // could not be told from a first one.
    ASSERT_TRUE(Eventually([&] { return exp(pair.first->AccountId()) == "10"; }));
    ASSERT_EQ(kill(old.Pid(), SIGCONT), 0);
    EXPECT_TRUE(Eventually([&] { return old.Log().find("its lease ended") != std::string::npos; }));
    // That nothing more happens cannot be polled for, so the woken node gets a second in which a
    // wrong write would appear.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(QueryValue(uri_, "SELECT count(*) FROM games WHERE id = " + table), "1");
    const std::string first = std::to_string(pair.first->AccountId());
    // Either player may have taken seat 0, so both seatings are accepted: first in seat 0 with
    // result0 = 1, or in seat 1 with result0 = 0.
    EXPECT_EQ(QueryValue(uri_, "SELECT (player0 = " + first + " AND result0 = 1) OR (player1 = " + first +
                                   " AND result0 = 0) FROM games WHERE id = " + table),
              "t");  // the survivor's result: the first player won
    EXPECT_EQ(exp(pair.first->AccountId()), "10");
    // Had the old owner counted the waiting request as well, this player would have been given a
    // win and 10 exp.
    EXPECT_EQ(exp(pair.second->AccountId()), "0");
    EXPECT_EQ(QueryValue(uri_, "SELECT count(*) FROM running_tables WHERE id = " + table), "0");
}

}  // namespace
}  // namespace LettrixServer
