// lettrix-server on a real PostgreSQL: the same flows, kept through a restart.
#include "tests/server/PostgresServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// Two players register, become friends and finish a game by a fold, then the server process
// restarts and the first player signs in again to find it all kept. PostgreSQL keeps running
// meanwhile, and being declared first it is destroyed after the server that uses it.
TEST(PostgresServing, RegistersPlaysAndKeepsEverythingThroughARestart) {
    PostgresServer postgres;
    if (const auto whyNot = postgres.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    ServerProcess server({{"db", postgres.Uri()}, {"bot_after_seconds", "30"}});
    server.Start();
    int32_t aId = 0, bId = 0, tableId = 0;
    std::u16string aToken;
    {
        TestClient a(server.TcpPort());
        TestClient b(server.TcpPort());
        aId = a.Register();
        bId = b.Register();
        // The clients end with this block, so the id and token must be copied out for the later
        // sign-in.
        aToken = a.TokenHex();
        a.Send(InviteFriendRequest{bId, 0});
        ASSERT_TRUE(b.WaitFor<InviteFriendMessage>());
        b.Send(InviteFriendRequest{aId, 1});
        // Two messages are due here: one for a's own invitation and one for b's acceptance.
        ASSERT_TRUE(a.WaitFor<InviteFriendMessage>(5s) && a.WaitFor<InviteFriendMessage>(5s));
        a.Send(FindGameRequest{5, 1});
        b.Send(FindGameRequest{5, 1});
        const auto table = a.WaitFor<FindGameMessage>();
        ASSERT_TRUE(table && b.WaitFor<FindGameMessage>());
        tableId = table->tableID;
        b.Send(UserFoldRequest{0, 0, tableId});
        ASSERT_EQ(a.WaitFor<EndGameMessage>()->result, 1);
    }
    // Exit code 0 is required, so this covers an orderly stop and not a crash.
    ASSERT_EQ(server.Stop(), 0);
    server.Start();
    TestClient again(server.TcpPort());
    ASSERT_TRUE(again.SignIn(aId, aToken));
    EXPECT_EQ(again.lastUserInfo->exp, 10);
    again.Send(FriendsGetRequest{});
    const auto friends = again.WaitFor<FriendsGetMessage>();
    ASSERT_TRUE(friends.has_value());
    ASSERT_EQ(friends->friends.size(), 1u);
    EXPECT_EQ(friends->friends[0].userID, bId);
    // The game is over, so a reconnect is answered with its result, still 1 for the winner.
    again.Send(TableReconnectRequest{aId, tableId});
    EXPECT_EQ(again.WaitFor<EndGameMessage>()->result, 1);
}

}  // namespace
}  // namespace LettrixServer
