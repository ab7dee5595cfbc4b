// Several lettrix-server nodes on one PostgreSQL: start-up at the same moment on an empty
// database, accounts and sessions that cross nodes.
#include "tests/server/PostgresServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestClient.h"

#include "engine/SocialRecords.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// A new, empty database on the test's PostgreSQL; its address.
std::string FreshDatabase(const PostgresServer& postgres, const std::string& name) {
    PGconn* db = PQconnectdb(postgres.Uri().c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        PQfinish(db);
        throw std::runtime_error("cannot reach the test's PostgreSQL");
    }
    PGresult* created = PQexec(db, ("CREATE DATABASE " + name).c_str());
    const bool isCreated = PQresultStatus(created) == PGRES_COMMAND_OK;
    PQclear(created);
    PQfinish(db);
    if (!isCreated) throw std::runtime_error("cannot create database " + name);
    std::string uri = postgres.Uri();
    uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
    return uri;
}

// Nodes of one database, every one on its own loopback ports.
class NodeGroup {
public:
    NodeGroup(const std::string& uri, std::size_t count, std::map<std::string, std::string> settings = {}) {
        settings["db"] = uri;
        settings.try_emplace("bot_after_seconds", "30");
        for (std::size_t k = 0; k < count; ++k) nodes_.push_back(std::make_unique<ServerProcess>(settings));
    }
    // Starts every node at the same moment; false when one of them did not come up.
    bool StartTogether() {
        std::vector<std::thread> starters;
        std::vector<int> isStarted(nodes_.size(), 0);
        for (std::size_t k = 0; k < nodes_.size(); ++k) {
            starters.emplace_back([this, k, &isStarted] {
                try {
                    nodes_[k]->Start();
                    isStarted[k] = 1;
                } catch (const std::exception&) {}
            });
        }
        for (std::thread& starter : starters) starter.join();
        return std::all_of(isStarted.begin(), isStarted.end(), [](int started) { return started == 1; });
    }
    ServerProcess& operator[](std::size_t k) { return *nodes_[k]; }
    std::size_t Size() const { return nodes_.size(); }

private:
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

TEST(NodeStart, ThreeStartedAtOnceOnAnEmptyDatabaseAllServeAndNumberTablesApart) {
    PostgresServer postgres;
    if (const auto whyNot = postgres.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        NodeGroup nodes(FreshDatabase(postgres, "start" + std::to_string(round)), 3);
        ASSERT_TRUE(nodes.StartTogether());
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
            EXPECT_TRUE(tableIds.insert(table->tableID).second) << "table " << table->tableID << " given twice";
            a.Send(UserFoldRequest{0, 0, table->tableID});
            ASSERT_TRUE(b.WaitFor<EndGameMessage>().has_value());
        }
        for (std::size_t k = 0; k < nodes.Size(); ++k) EXPECT_EQ(nodes[k].Stop(), 0) << nodes[k].Log();
    }
}

// Three nodes of a fresh database, started together, as several nodes run.
class NodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto whyNot = postgres_.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
        nodes_ = std::make_unique<NodeGroup>(FreshDatabase(postgres_, "game"), 3,
                                             std::map<std::string, std::string>{{"nodes", "true"}});
        ASSERT_TRUE(nodes_->StartTogether());
    }
    uint16_t Port(std::size_t node) { return (*nodes_)[node].TcpPort(); }

    PostgresServer postgres_;
    std::unique_ptr<NodeGroup> nodes_;
};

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
        ASSERT_TRUE(elsewhere.SignIn(aId, a.TokenHex()));
        EXPECT_EQ(elsewhere.lastUserInfo->name, u"Анна");
        EXPECT_EQ(elsewhere.lastUserInfo->exp, 0);
    }
    TestClient again(Port(0));
    ASSERT_TRUE(again.SignIn(aId, a.TokenHex()));
    again.Send(FindGameRequest{5, 1});
    b.Send(FindGameRequest{5, 1});
    const auto table = b.WaitFor<FindGameMessage>();
    ASSERT_TRUE(table.has_value());
    b.Send(UserFoldRequest{0, 0, table->tableID});
    ASSERT_EQ(again.WaitFor<EndGameMessage>()->result, 1);
    // Node 1 holds a copy from before the game: the store's change reaches it.
    TestClient byToken(Port(1));
    bool isCurrent = false;
    for (int attempt = 0; attempt < 50 && !isCurrent; ++attempt) {
        ASSERT_TRUE(byToken.SignIn(aId, a.TokenHex()));
        isCurrent = byToken.lastUserInfo->exp == 10;
        if (!isCurrent) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(isCurrent);
    TestClient byMail(Port(2));
    byMail.Send(AuthByMailRequest{u"Anna@Example.org", u"secret12", 1});
    const auto info = byMail.WaitFor<UserInfoMessage>(10s);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->userID, aId);
    EXPECT_EQ(info->exp, 10);
}

TEST_F(NodesTest, ASignInOnAnotherNodeSendsTheFirstSessionOtherDeviceWithinASecond) {
    TestClient first(Port(0));
    const int32_t id = first.Register();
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
    EXPECT_FALSE(third.Receives<ConnectFromOtherDeviceMessage>(500ms));
}

TEST_F(NodesTest, FriendshipsLikesAndInvitationsReachThePersonOnAnotherNode) {
    TestClient a(Port(0));
    TestClient b(Port(1));
    const int32_t aId = a.Register();
    const int32_t bId = b.Register();
    a.Send(InviteFriendRequest{bId, 0});
    ASSERT_TRUE(a.WaitFor<InviteFriendMessage>().has_value());
    const auto offered = b.WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(offered.has_value());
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
    EXPECT_EQ(a.WaitFor<AddLikeMessage>()->value, 0);
    EXPECT_EQ(b.WaitFor<AddLikeMessage>()->value, 1);
    a.Send(PlayWithFriendRequest{bId, static_cast<uint8_t>(PlayInvite::Action::Request), 5, 1});
    const auto invited = b.WaitFor<PlayWithFriendMessage>();
    ASSERT_TRUE(invited.has_value());
    EXPECT_EQ(invited->userID, aId);
    EXPECT_EQ(invited->action, static_cast<uint8_t>(PlayInvite::Action::Request));
    // Gone from node 1: offline on node 0's list once node 1 has said so.
    b.Disconnect();
    bool isOffline = false;
    for (int attempt = 0; attempt < 50 && !isOffline; ++attempt) {
        a.Send(FriendsGetRequest{});
        const auto list = a.WaitFor<FriendsGetMessage>();
        isOffline = list && list->friends.size() == 1 && list->friends[0].online == 0;
        if (!isOffline) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(isOffline);
}

}  // namespace
}  // namespace LettrixServer
