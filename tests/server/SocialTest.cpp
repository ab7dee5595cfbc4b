// Friends, friendship offers, invitations to play and likes against a real server.
#include "tests/server/LoopbackFixture.h"

#include "engine/SocialRecords.h"

#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;
using Status = FriendInvite::Status;

using SocialTest = LoopbackServerTest;

// Lets the expectations below compare a message's status with an enumerator as plain int8_t
// numbers.
int8_t S(Status status) {
    return static_cast<int8_t>(status);
}

// Asks over the player's own connection and waits for the answer. A wait that brings no message
// gives an empty list, just as having no friends does, so tests that need an entry check the size
// first.
std::vector<FriendEntry> FriendsOf(Player& player) {
    player->Send(FriendsGetRequest{});
    const auto list = player->WaitFor<FriendsGetMessage>();
    return list ? list->friends : std::vector<FriendEntry>{};
}

// Waits until a's friends list shows the friend as offline: the server has seen the connection end
// (another network thread may see it a moment after the friend's other requests go on).
bool SeesOffline(Player& a, int32_t friendId) {
    // The steady clock keeps the limit unaffected by changes of the system time. It is checked
    // only between two requests, so a slow answer can carry the wait a little past ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const FriendEntry& entry : FriendsOf(a)) {
            // The friend must be listed and shown offline. A list without the friend, such as the
            // empty one after an unanswered request, proves nothing and the loop asks again.
            if (entry.userID == friendId && entry.online == 0) return true;
        }
        // The list is only sent on request, so it is polled; the pause keeps the loop from
        // flooding the server.
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Makes b a friend of a through an offer and its acceptance.
void Befriend(Player& a, Player& b) {
    // The second field is the step: 0 makes an offer, 1 accepts one and 2 declines one.
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    // Both sides get a message for each step. Waiting for b's shows the offer has arrived before b
    // accepts it, and taking both leaves none behind for a later wait of the test. A failed ASSERT
    // here only leaves this helper: the test is marked failed, but its body goes on.
    ASSERT_TRUE(a->WaitFor<InviteFriendMessage>() && b->WaitFor<InviteFriendMessage>());
    b->Send(InviteFriendRequest{a->AccountId(), 1});
    ASSERT_TRUE(b->WaitFor<InviteFriendMessage>() && a->WaitFor<InviteFriendMessage>());
}

// Follows one offer to its end. Each step sends both sides a message with the status seen from
// their own side, while a list entry has status 3 for an offer still open and 4 for a friendship.
TEST_F(SocialTest, AnOfferAcceptedMakesFriendsOnBothLists) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    const auto sent = a->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->status, S(Status::YouInviteThisPerson));
    EXPECT_EQ(sent->friendFlag, 2);  // not at a table together
    const auto offered = b->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->status, S(Status::YouInvitedByThisPerson));
    // The message names the other person: b's copy carries a's id.
    EXPECT_EQ(offered->userID, a->AccountId());
    // The offer shows on b's list only, never pushed.
    EXPECT_TRUE(FriendsOf(a).empty());
    const auto listed = FriendsOf(b);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].status, 3);
    EXPECT_EQ(listed[0].online, 1);

    b->Send(InviteFriendRequest{a->AccountId(), 1});
    EXPECT_EQ(b->WaitFor<InviteFriendMessage>()->status, S(Status::YouAreFriends));
    EXPECT_EQ(a->WaitFor<InviteFriendMessage>()->status, S(Status::YouAreFriends));
    // At once on the list (the app asks 0.05 s after accepting).
    const auto friends = FriendsOf(b);
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0].status, 4);
    EXPECT_EQ(friends[0].userID, a->AccountId());
    // Inviting a friend again says so.
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    EXPECT_EQ(a->WaitFor<InviteFriendMessage>()->status, S(Status::YouAreFriends));
}

TEST_F(SocialTest, DeclinesRemovesAndAnswersWithoutAnOffer) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    ASSERT_TRUE(a->WaitFor<InviteFriendMessage>() && b->WaitFor<InviteFriendMessage>());
    // Step 2 declines. The two sides then get different statuses for the same event.
    b->Send(InviteFriendRequest{a->AccountId(), 2});
    EXPECT_EQ(b->WaitFor<InviteFriendMessage>()->status, S(Status::YouDeclineInvitation));
    EXPECT_EQ(a->WaitFor<InviteFriendMessage>()->status, S(Status::YourInvitationWasDeclined));
    // Nothing open any more: an accept is answered OK with flag 2, and a hears nothing.
    b->Send(InviteFriendRequest{a->AccountId(), 1});
    const auto nothing = b->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->status, S(Status::OK));
    EXPECT_EQ(nothing->friendFlag, 2);
    // The answer to b is already in, so the accept has been handled, and 200 ms without a message
    // is taken as silence towards a.
    EXPECT_FALSE(a->Receives<InviteFriendMessage>(200ms));

    // A declined offer does not stand in the way of a new one between the same two players.
    Befriend(a, b);
    // No message is awaited for the removal. The list request goes out on the same connection
    // after it, so a's answer comes once the removal is done, and only then is b's list read.
    a->Send(RemoveFriendRequest{b->AccountId()});
    EXPECT_TRUE(FriendsOf(a).empty());
    EXPECT_TRUE(FriendsOf(b).empty());
}

TEST_F(SocialTest, OffersByEmailFindTheAccountOrSayError) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    b->Send(RegByMailRequest{u"Боря", u"bob@example.com", b->TokenHex(), u"пароль1"});
    // The registration must be complete before a asks for the address, or the search could run
    // before the account has it.
    ASSERT_TRUE(b->WaitFor<UserInfoMessage>());
    // The address was registered in lower case, so finding it here shows that the case of the
    // letters does not count.
    a->Send(AddFriendWithMailRequest{u"BOB@example.com"});
    const auto sent = a->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->userID, b->AccountId());
    EXPECT_EQ(sent->userName, u"Боря");
    EXPECT_EQ(b->WaitFor<InviteFriendMessage>()->status, S(Status::YouInvitedByThisPerson));
    // An unknown address is answered too, with the error status and user id 0, as there is no
    // account to name.
    a->Send(AddFriendWithMailRequest{u"nobody@example.com"});
    const auto error = a->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status, S(Status::Error));
    EXPECT_EQ(error->userID, 0);
}

// The flag is 0 towards the opponent at the table while an offer is open and 1 once the two are
// friends. Players who do not share a table get 2, as the first test expects.
TEST_F(SocialTest, TheFriendFlagIsSetOnlyTowardsTheTableOpponent) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    a->Send(InviteFriendRequest{b->AccountId(), 0});
    EXPECT_EQ(a->WaitFor<InviteFriendMessage>()->friendFlag, 0);
    EXPECT_EQ(b->WaitFor<InviteFriendMessage>()->friendFlag, 0);
    // A second offer in the opposite direction works like an acceptance, although it is sent with
    // step 0 and not 1.
    b->Send(InviteFriendRequest{a->AccountId(), 0});  // both offered: friends
    const auto now = b->WaitFor<InviteFriendMessage>();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->status, S(Status::YouAreFriends));
    EXPECT_EQ(now->friendFlag, 1);
}

// The value means different things to the two sides: the giver gets their own like count, the
// receiver their new one. So a's first like brings 0 to a and 1 to b. A like that is refused
// brings the giver -1.
TEST_F(SocialTest, LikesOncePerDayAndTellsTheReceiver) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    a->Send(AddLikeRequest{b->AccountId()});
    const auto own = a->WaitFor<AddLikeMessage>();
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->value, 0);  // the giver's own count
    EXPECT_EQ(b->WaitFor<AddLikeMessage>()->value, 1);
    // Refused with -1 in turn: the same receiver again on the same day, the giver's own account,
    // and an id that belongs to nobody.
    a->Send(AddLikeRequest{b->AccountId()});
    EXPECT_EQ(a->WaitFor<AddLikeMessage>()->value, -1);
    a->Send(AddLikeRequest{a->AccountId()});
    EXPECT_EQ(a->WaitFor<AddLikeMessage>()->value, -1);
    a->Send(AddLikeRequest{99999});
    EXPECT_EQ(a->WaitFor<AddLikeMessage>()->value, -1);
    // A negative id gets no answer at all, unlike the unknown 99999 above. The earlier answers
    // have all been taken, so a message arriving now could only belong to this request.
    a->Send(AddLikeRequest{-3});
    EXPECT_FALSE(a->Receives<AddLikeMessage>(200ms));
    // The like shows at the next table: like byte 0 = already given.
    SeatTogether(a, b);
}

// The action field carries both requests and answers: 3 invites, 1 accepts, 2 declines, 0 says the
// friend is in a game and 4 that the friend is offline.
TEST_F(SocialTest, AnInvitationToPlayAcceptedSeatsBothAtTheInvitersBoardType) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    Befriend(a, b);
    a->Send(PlayWithFriendRequest{b->AccountId(), 3, 5, 2});
    const auto invited = b->WaitFor<PlayWithFriendMessage>();
    ASSERT_TRUE(invited.has_value());
    EXPECT_EQ(invited->action, 3);
    EXPECT_EQ(invited->userID, a->AccountId());
    // The answer names board type 1 where the invitation named 2. The empty bonus list below shows
    // that the inviter's choice decides.
    b->Send(PlayWithFriendRequest{a->AccountId(), 1, 5, 1});
    EXPECT_EQ(a->WaitFor<PlayWithFriendMessage>()->action, 1);
    const auto startA = a->WaitFor<FindGameMessage>();
    const auto startB = b->WaitFor<FindGameMessage>();
    ASSERT_TRUE(startA && startB);
    // Equal table ids prove that the two were seated with each other and not with someone else.
    EXPECT_EQ(startA->tableID, startB->tableID);
    EXPECT_TRUE(startA->bonuses.empty());  // board type 2 has no bonus cells
    // While they play, a third friend's invitation is answered "in game".
    Player c = NewPlayer();
    // The friendship comes first because an invitation from someone who is not a friend is dropped
    // without an answer.
    Befriend(c, b);
    c->Send(PlayWithFriendRequest{b->AccountId(), 3, 5, 1});
    EXPECT_EQ(c->WaitFor<PlayWithFriendMessage>()->action, 0);
}

TEST_F(SocialTest, AnInvitationDeclinedOrToAnOfflineFriend) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    Befriend(a, b);
    a->Send(PlayWithFriendRequest{b->AccountId(), 3, 5, 1});
    // The invitation must have reached b before b declines it, or there might be nothing to
    // decline yet.
    ASSERT_TRUE(b->WaitFor<PlayWithFriendMessage>());
    b->Send(PlayWithFriendRequest{a->AccountId(), 2, 5, 1});
    EXPECT_EQ(a->WaitFor<PlayWithFriendMessage>()->action, 2);
    b.client->Disconnect();
    // The server may notice the closed connection a little later. Without this wait the next
    // invitation could still be treated as one to a player who is online.
    ASSERT_TRUE(SeesOffline(a, b->AccountId()));
    a->Send(PlayWithFriendRequest{b->AccountId(), 3, 5, 1});
    const auto offline = a->WaitFor<PlayWithFriendMessage>();
    ASSERT_TRUE(offline.has_value());
    EXPECT_EQ(offline->action, 4);
    // Not friends: dropped.
    Player stranger = NewPlayer();
    stranger->Send(PlayWithFriendRequest{a->AccountId(), 3, 5, 1});
    EXPECT_FALSE(a->Receives<PlayWithFriendMessage>(300ms));
}

}  // namespace
}  // namespace LettrixServer
