// Restarts, crashes and hostile input against a real server.
#include "tests/server/LoopbackFixture.h"

#include "protocol/FrameWriter.h"

#include <signal.h>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

using RobustnessTest = LoopbackServerTest;

std::vector<uint8_t> Raw(std::initializer_list<uint8_t> bytes) {
    return bytes;
}

TEST_F(RobustnessTest, APlayerRejoinsItsTableAfterARestart) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    Player& first = a.table->isMyMove ? a : b;
    Player& second = a.table->isMyMove ? b : a;
    const PlannedMove played = PlayOnce(first, &second);
    ASSERT_EQ(server_.Stop(SIGTERM), 0);
    EXPECT_TRUE(a->IsClosedByServer());
    server_.Start();

    auto back = Connect();
    ASSERT_TRUE(back->SignIn(second->AccountId(), second->TokenHex()));
    back->Send(TableReconnectRequest{second->AccountId(), second.table->tableID});
    const auto full = back->WaitFor<FullTableInfoMessage>();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->words, std::vector<std::u16string>{played.word});
    EXPECT_EQ(full->cheyHod, 0);
    EXPECT_EQ(full->opponentScores, static_cast<int32_t>(played.word.size()));  // board type 2: no bonus cells
    // A new table after the restart gets a number never used before.
    Player c = NewPlayer();
    Player d = NewPlayer();
    SeatTogether(c, d);
    EXPECT_GT(c.table->tableID, second.table->tableID);
}

TEST_F(RobustnessTest, KeepsEverythingAcknowledgedThroughAKill) {
    std::vector<std::pair<int32_t, std::u16string>> accounts;
    for (int k = 0; k < 10; ++k) {
        Player p = NewPlayer();
        accounts.emplace_back(p->AccountId(), p->TokenHex());
    }
    Player a = NewPlayer();
    Player b = NewPlayer();
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    ASSERT_TRUE(a->WaitFor<InviteFriendMessage>() && b->WaitFor<InviteFriendMessage>());
    b->Send(InviteFriendRequest{a->AccountId(), 1});
    ASSERT_TRUE(b->WaitFor<InviteFriendMessage>());
    a->Send(ChangePlayerNameRequest{a->AccountId(), u"Выживший"});
    ASSERT_EQ(a->WaitFor<ChangePlayerNameMessage>()->result, 1);
    b->Send(AddLikeRequest{a->AccountId()});
    ASSERT_TRUE(b->WaitFor<AddLikeMessage>());
    SeatTogether(a, b);
    b->Send(UserFoldRequest{0, 0, b.table->tableID});
    ASSERT_EQ(a->WaitFor<EndGameMessage>()->result, 1);

    ASSERT_EQ(server_.Stop(SIGKILL), 128 + SIGKILL);
    server_.Start();
    for (const auto& [id, token] : accounts) {
        auto client = Connect();
        EXPECT_TRUE(client->SignIn(id, token)) << id;
    }
    auto again = Connect();
    ASSERT_TRUE(again->SignIn(a->AccountId(), a->TokenHex()));
    EXPECT_EQ(again->lastUserInfo->name, u"Выживший");
    EXPECT_EQ(again->lastUserInfo->exp, 10);
    EXPECT_EQ(again->lastUserInfo->likes, 1);
    again->Send(FriendsGetRequest{});
    const auto friends = again->WaitFor<FriendsGetMessage>();
    ASSERT_TRUE(friends.has_value());
    ASSERT_EQ(friends->friends.size(), 1u);
    EXPECT_EQ(friends->friends[0].userID, b->AccountId());
    // The finished game's result is still known.
    again->Send(TableReconnectRequest{a->AccountId(), a.table->tableID});
    EXPECT_EQ(again->WaitFor<EndGameMessage>()->result, 1);
}

TEST_F(RobustnessTest, ClosesTheConnectionWhenFramingIsLost) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"length 1", Raw({0, 0, 0, 1, 0})},
        {"length 0", Raw({0, 0, 0, 0})},
        {"length above 4096", Raw({0, 0, 0x10, 0x01, 0, 0x21})},
        {"length of 2 GiB", Raw({0x7F, 0xFF, 0xFF, 0xFF})},
        {"negative length", Raw({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = NewPlayer();
        player->SendBytes(c.bytes);
        EXPECT_TRUE(player->IsClosedByServer());
    }
    // Nothing of it reached the others: a new player is served as ever.
    Player fine = NewPlayer();
    fine->Send(PingRequest{});
    EXPECT_TRUE(fine->Receives<PingMessage>(2s));
}

TEST_F(RobustnessTest, DropsMalformedFramesAndClosesAfterTheTenth) {
    Player player = NewPlayer();
    const std::vector<std::vector<uint8_t>> malformed = {
        Raw({0, 0, 0, 2, 0, 23}),                      // an id without a request
        Raw({0, 0, 0, 2, 0x7F, 0x7F}),                 // an id out of range
        Raw({0, 0, 0, 3, 0, 3, 5}),                    // find-game missing its last byte
        Raw({0, 0, 0, 3, 0, 0x21, 0}),                 // a ping with a byte left over
        Raw({0, 0, 0, 6, 0, 0x22, 0, 9, 0x41, 0x42}),  // a string count past the body
        Raw({0, 0, 0, 5, 0, 0x22, 0, 1, 0xD0}),        // a truncated UTF-8 sequence
    };
    for (const auto& frame : malformed) player->SendBytes(frame);
    // The framing is still aligned: a good request after them is answered.
    player->Send(PingRequest{});
    EXPECT_TRUE(player->Receives<PingMessage>(2s));
    for (int k = 0; k < 4; ++k) player->SendBytes(malformed[0]);
    EXPECT_TRUE(player->IsClosedByServer());
}

TEST_F(RobustnessTest, RefusesRequestsBeforeSignInAndActsOnlyOnTheOwnAccount) {
    Player victim = NewPlayer();
    auto stranger = Connect();
    stranger->Send(FriendsGetRequest{});
    stranger->Send(AddLikeRequest{victim->AccountId()});
    stranger->Send(ChangePlayerNameRequest{victim->AccountId(), u"Взлом"});
    EXPECT_TRUE(stranger->Collect(300ms).empty());
    for (int k = 0; k < 7; ++k) stranger->Send(FriendsGetRequest{});
    EXPECT_TRUE(stranger->IsClosedByServer());

    Player other = NewPlayer();
    other->Send(ChangePlayerNameRequest{victim->AccountId(), u"Взлом"});
    EXPECT_EQ(other->WaitFor<ChangePlayerNameMessage>()->result, 0);
    auto check = Connect();
    ASSERT_TRUE(check->SignIn(victim->AccountId(), victim->TokenHex()));
    EXPECT_NE(check->lastUserInfo->name, u"Взлом");
}

TEST_F(RobustnessTest, AFloodIsCutByTheRateLimitAndOthersAreStillServed) {
    Player flooder = NewPlayer();
    Player calm = NewPlayer();
    std::vector<uint8_t> burst;
    const std::vector<uint8_t> ping = EncodeFrame(PingRequest{});
    for (int k = 0; k < 400; ++k) burst.insert(burst.end(), ping.begin(), ping.end());
    flooder->SendBytes(burst);
    EXPECT_TRUE(flooder->IsClosedByServer(5s));
    calm->Send(PingRequest{});
    EXPECT_TRUE(calm->Receives<PingMessage>(2s));
}

class TimeoutTest : public LoopbackServerTest {
protected:
    TimeoutTest() : LoopbackServerTest({{"sign_in_timeout_seconds", "1"}, {"idle_timeout_seconds", "2"}}) {}
};

TEST_F(TimeoutTest, ClosesSessionsThatNeverSignInOrFallSilent) {
    auto silent = Connect();
    EXPECT_TRUE(silent->IsClosedByServer(4s));
    Player quiet = NewPlayer();
    EXPECT_TRUE(quiet->IsClosedByServer(5s));
}

class MoveClockTest : public LoopbackServerTest {
protected:
    MoveClockTest()
        : LoopbackServerTest({{"bot_after_seconds", "30"}, {"move_seconds", "0.3"}, {"move_grace_seconds", "0.2"}}) {}
};

TEST_F(MoveClockTest, SkipsForAPlayerWhoseClockRanOutAndTheThirdTimeLoses) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    Player& slow = a.table->isMyMove ? a : b;
    Player& quick = a.table->isMyMove ? b : a;
    for (int round = 0; round < 3; ++round) {
        const auto forced = slow->WaitFor<PlayerMoveMessage>(3s);
        ASSERT_TRUE(forced.has_value()) << round;
        EXPECT_EQ(forced->mover, 0);
        EXPECT_EQ(forced->word, u"...");
        ASSERT_TRUE(quick->WaitFor<PlayerMoveMessage>(3s));
        if (round < 2) PlayOnce(quick, &slow, /*skip=*/true);  // five skips in a row: not yet the end by skips
    }
    EXPECT_EQ(slow->WaitFor<EndGameMessage>(3s)->result, 0);
    EXPECT_EQ(quick->WaitFor<EndGameMessage>(3s)->result, 1);
}

TEST_F(MoveClockTest, TwoIdlePlayersAreSkippedOneClockApartUntilTheThirdSkipInARowOfOneSeat) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    Player& first = a.table->isMyMove ? a : b;
    Player& second = a.table->isMyMove ? b : a;
    // Every forced skip restarts the clock for the other seat: 0.5 s between skips, and only
    // the fifth skip (the first mover's third in a row) ends the game, before the sixth would.
    const auto clock = 500ms;
    std::vector<std::chrono::steady_clock::time_point> seenAt;
    for (int skip = 0; skip < 5; ++skip) {
        const auto forced = first->WaitFor<PlayerMoveMessage>(5s);
        ASSERT_TRUE(forced.has_value()) << skip;
        seenAt.push_back(std::chrono::steady_clock::now());
        EXPECT_EQ(forced->word, u"...");
        EXPECT_EQ(forced->mover, skip % 2 == 0 ? 0 : 1) << skip;  // the seats take turns
    }
    for (std::size_t k = 1; k < seenAt.size(); ++k) {
        // Generous below (the server's tick is 50 ms), nothing asserted above: a loaded machine is slow.
        EXPECT_GE(seenAt[k] - seenAt[k - 1], clock - 100ms) << "skip " << k + 1 << " came too soon";
    }
    const auto lost = first->WaitFor<EndGameMessage>(3s);
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->result, 0);
    // The opponent saw the same five skips, then its win, and nothing between them.
    const std::vector<ServerMessage> seen = second->Collect(500ms);
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t k = 0; k < 5; ++k) {
        const auto* skip = std::get_if<PlayerMoveMessage>(&seen[k]);
        ASSERT_NE(skip, nullptr) << k;
        EXPECT_EQ(skip->word, u"...");
    }
    const auto* won = std::get_if<EndGameMessage>(&seen[5]);
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(won->result, 1);
}

}  // namespace
}  // namespace LettrixServer
