// Registration and sign-in against a real server: tokens, e-mail accounts, the other-device kick.
#include "tests/server/LoopbackFixture.h"

namespace LettrixServer {
namespace {

using namespace LettrixGame;

using SignInTest = LoopbackServerTest;

// Registers two accounts for their default names and consecutive ids, then opens another
// connection and signs in to the first account with its id and token alone.
TEST_F(SignInTest, RegistersAndSignsInAgainByToken) {
    Player first = NewPlayer();
    EXPECT_GT(first->AccountId(), 0);
    ASSERT_TRUE(first->lastUserInfo.has_value());
    const std::string number = std::to_string(first->AccountId());
    // The default name ends in the account id, so account 7 is "Гость7". Decimal digits are ASCII,
    // so copying them char by char into UTF-16 is enough.
    EXPECT_EQ(first->lastUserInfo->name, u"Гость" + std::u16string(number.begin(), number.end()));
    EXPECT_EQ(first->TokenHex().size(), 64u);
    Player second = NewPlayer();
    EXPECT_EQ(second->AccountId(), first->AccountId() + 1);

    auto again = Connect();
    // Lower-case hex is the same token.
    std::u16string lower = first->TokenHex();
    // Only A to F move: u'C' - u'A' + u'a' is u'c', while the digits stay as they are.
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'F') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    ASSERT_TRUE(again->SignIn(first->AccountId(), lower));
    EXPECT_EQ(again->lastUserInfo->userID, first->AccountId());
    again->Send(CheckClientVersionRequest{123});
    ASSERT_TRUE(again->WaitFor<CheckClientVersionMessage>().has_value());
    again->Send(PingRequest{});
    EXPECT_TRUE(again->Receives<PingMessage>(2s));
}

// Each bad pair of id and token must get the same answer, result 0, so the reply does not tell an
// unknown account from a wrong or malformed token.
TEST_F(SignInTest, RefusesWrongTokensAlike) {
    Player owner = NewPlayer();
    std::u16string wrong = owner->TokenHex();
    // The replacement always differs from the digit it replaces: a 0 becomes 1 and anything else
    // becomes 0. The token keeps its length and stays hexadecimal, so only its value is wrong.
    wrong[0] = wrong[0] == u'0' ? u'1' : u'0';
    struct Case {
        const char* name;
        int32_t id;
        std::u16string token;
    };
    // All cases fail on one connection. The next test shows that ten failures are still answered
    // and a further request is not, so this list has to stay short of that limit. substr(1) drops
    // the first digit and leaves 63; g is the first letter past the hexadecimal ones.
    const std::vector<Case> cases = {
        {"one digit off", owner->AccountId(), wrong},
        {"unknown account", owner->AccountId() + 100, owner->TokenHex()},
        {"negative account", -1, owner->TokenHex()},
        {"63 characters", owner->AccountId(), owner->TokenHex().substr(1)},
        {"not hexadecimal", owner->AccountId(), std::u16string(64, u'g')},
    };
    auto client = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->Send(AuthByHashRequest{c.token, c.id, u"x"});
        const auto answer = client->WaitFor<CheckProfileDataMessage>();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->result, 0);
    }
    // Not signed in: a ping is not answered.
    client->Send(PingRequest{});
    // Proving silence takes the full wait, so the time is kept short.
    EXPECT_FALSE(client->Receives<PingMessage>(500ms));
}

// The loop needs an answer to each of its ten failures, which places the limit exactly: the tenth
// is still answered and the eleventh request is not.
TEST_F(SignInTest, GivesNoAnswerOnceAnAddressFailedTooOften) {
    Player owner = NewPlayer();
    auto client = Connect();
    for (int k = 0; k < 10; ++k) {
        client->Send(AuthByHashRequest{std::u16string(64, u'0'), owner->AccountId(), u"x"});
        ASSERT_TRUE(client->WaitFor<CheckProfileDataMessage>().has_value()) << k;
    }
    // Limited: no answer at all, not even for the right token, so the app keeps its credentials.
    client->Send(AuthByHashRequest{owner->TokenHex(), owner->AccountId(), u"x"});
    EXPECT_TRUE(client->Collect(800ms).empty());
}

// The old connection must first receive the notice and only then be found closed, while the new
// one goes on answering pings.
TEST_F(SignInTest, TheSecondSignInWinsAndTheFirstDeviceIsTold) {
    Player phone = NewPlayer();
    auto tablet = Connect();
    ASSERT_TRUE(tablet->SignIn(phone->AccountId(), phone->TokenHex()));
    EXPECT_TRUE(phone->Receives<ConnectFromOtherDeviceMessage>(2s));
    EXPECT_TRUE(phone->IsClosedByServer());
    tablet->Send(PingRequest{});
    EXPECT_TRUE(tablet->Receives<PingMessage>(2s));
}

// Registering by e-mail adds an address and password to the account the player already has: the
// later sign-in by mail must return the same account id.
TEST_F(SignInTest, RegistersAnEmailAccountAndSignsInWithThePassword) {
    Player player = NewPlayer();
    player->Send(RegByMailRequest{u"  Аня ", u"Anya@Example.com", player->TokenHex(), u"секрет123"});
    const auto registered = player->WaitFor<UserInfoMessage>();
    ASSERT_TRUE(registered.has_value());
    // The spaces around the name are gone in the stored profile.
    EXPECT_EQ(registered->name, u"Аня");

    auto other = Connect();
    // The address differs from the registered one in letter case and has a trailing space, yet it
    // must find the same account.
    other->Send(AuthByMailRequest{u"anya@example.COM ", u"секрет123", 1});
    const auto signedIn = other->WaitFor<UserInfoMessage>(10s);
    ASSERT_TRUE(signedIn.has_value());
    EXPECT_EQ(signedIn->userID, player->AccountId());

    auto wrong = Connect();
    wrong->Send(AuthByMailRequest{u"anya@example.com", u"секрет124", 1});
    const auto refused = wrong->WaitFor<CheckProfileDataMessage>(10s);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, 0);
    // An unknown address gets the same kind of message as a wrong password; only its arrival is
    // checked here.
    wrong->Send(AuthByMailRequest{u"nobody@example.com", u"секрет123", 1});
    EXPECT_TRUE(wrong->WaitFor<CheckProfileDataMessage>(10s).has_value());
}

// The codes sort the refusals: 0 when the token or the account's state does not allow the
// registration, 3 for a malformed name, address or password, and 2 for an address already in use.
TEST_F(SignInTest, RefusesEmailRegistrationsWithTheirCodes) {
    Player taken = NewPlayer();
    taken->Send(RegByMailRequest{u"Первый", u"taken@example.com", taken->TokenHex(), u"пароль1"});
    // Waiting for the profile makes sure the address is registered before the last case tries to
    // take it.
    ASSERT_TRUE(taken->WaitFor<UserInfoMessage>().has_value());
    Player player = NewPlayer();
    struct Case {
        const char* name;
        RegByMailRequest request;
        uint8_t expected;
    };
    // Each request is wrong in one field only, so the code can be traced to that field. The cases
    // share one player, who must stay without an e-mail account: if one were accepted, the later
    // ones would meet an account already registered. The last case also shows that letter case
    // does not make an address new.
    const std::vector<Case> cases = {
        {"someone else's token", {u"Имя", u"a@example.com", taken->TokenHex(), u"пароль1"}, 0},
        {"empty token", {u"Имя", u"a@example.com", u"", u"пароль1"}, 0},
        {"name of spaces", {u"   ", u"a@example.com", player->TokenHex(), u"пароль1"}, 3},
        {"name of 25 units", {std::u16string(25, u'я'), u"a@example.com", player->TokenHex(), u"пароль1"}, 3},
        {"address without a dot after @", {u"Имя", u"a@example", player->TokenHex(), u"пароль1"}, 3},
        {"two @", {u"Имя", u"a@b@example.com", player->TokenHex(), u"пароль1"}, 3},
        {"five-byte password", {u"Имя", u"a@example.com", player->TokenHex(), u"abcde"}, 3},
        {"address taken", {u"Имя", u"TAKEN@example.com", player->TokenHex(), u"пароль1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->Send(c.request);
        const auto answer = player->WaitFor<CheckProfileDataMessage>();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->result, c.expected);
    }
    // Before sign-in the request is answered 0 as well.
    auto stranger = Connect();
    // The token is a real one, but the connection it comes from has not signed in, so holding a
    // token is not enough here.
    stranger->Send(RegByMailRequest{u"Имя", u"b@example.com", player->TokenHex(), u"пароль1"});
    const auto answer = stranger->WaitFor<CheckProfileDataMessage>();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, 0);
    // An e-mail account is not registered twice.
    taken->Send(RegByMailRequest{u"Первый", u"new@example.com", taken->TokenHex(), u"пароль1"});
    // The address is unused and the token is the account's own, which leaves the earlier
    // registration as the reason for the 0.
    EXPECT_EQ(taken->WaitFor<CheckProfileDataMessage>()->result, 0);
}

// Result 1 means the name was changed and 0 that it was refused.
TEST_F(SignInTest, ChangesTheNameOnlyForTheOwnAccount) {
    Player player = NewPlayer();
    player->Send(ChangePlayerNameRequest{player->AccountId(), u"  Новое имя "});
    const auto changed = player->WaitFor<ChangePlayerNameMessage>();
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->result, 1);
    EXPECT_EQ(changed->userID, player->AccountId());
    // The id is one off the player's own, so the refusal rests on the account named in the request
    // and not on the new name.
    player->Send(ChangePlayerNameRequest{player->AccountId() + 1, u"Чужое"});
    const auto refused = player->WaitFor<ChangePlayerNameMessage>();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, 0);
    const auto stored = player->WaitFor<UserInfoMessage>();
    ASSERT_TRUE(stored.has_value());
    // The profile must hold the first name, trimmed, and not the one from the refused request.
    EXPECT_EQ(stored->name, u"Новое имя");
}

// The two versions sit on either side of the boundary: 99 gets verdict 1 and 100 gets verdict 0.
// The same connection, never signed in, then asks for a game and is told there is no table, and
// still gets a nonzero avatar hash.
TEST_F(SignInTest, AnswersTheVersionCheckEvenBeforeSignIn) {
    auto client = Connect();
    client->Send(CheckClientVersionRequest{99});
    EXPECT_EQ(client->WaitFor<CheckClientVersionMessage>()->verdict, 1);
    client->Send(CheckClientVersionRequest{100});
    EXPECT_EQ(client->WaitFor<CheckClientVersionMessage>()->verdict, 0);
    client->Send(FindGameRequest{5, 1});
    EXPECT_TRUE(client->Receives<TableNotFoundMessage>(2s));
    client->Send(GetAvatarHashRequest{});
    const auto token = client->WaitFor<GetAvatarHashMessage>();
    ASSERT_TRUE(token.has_value());
    EXPECT_NE(token->avatarHash, 0);
}

}  // namespace
}  // namespace LettrixServer

namespace LettrixServer {
namespace {

using namespace LettrixGame;

using ReservedRequestTest = LoopbackServerTest;

TEST_F(ReservedRequestTest, AnswersOnlyUnknownWordsAndTheMoveClockOfNoTable) {
    Player player = NewPlayer();
    player->Send(CheckWordRequest{u"ааааа"});
    const auto unknown = player->WaitFor<CheckWordMessage>();
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->reason, 0);
    // A word of the list has no "accepted" answer in the app: none is sent.
    const std::u16string known =
        SharedDictionary().MainListText().substr(0, SharedDictionary().MainListText().find(u'\n'));
    // known is the first line of the main word list, that is, the text up to its first newline.
    player->Send(CheckWordRequest{known});
    player->Send(AddNewWordRequest{u"новослово"});
    // The test has seated the player at no table, so the clock must answer 0 ms instead of staying
    // silent.
    player->Send(GetMoveTimeRequest{12345});
    const auto clock = player->WaitFor<GetMoveTimeMessage>();
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->elapsedMs, 0);
    // Checked after the clock's answer to a request sent later on the same connection, with 200 ms
    // more for a late reply to the known word.
    EXPECT_FALSE(player->Receives<CheckWordMessage>(200ms));
}

}  // namespace
}  // namespace LettrixServer
