// The shared record: every member starts at its default and Reset puts every one of them back,
// compared with a default-made LettrixValues, where the defaults are written.
#include "engine/Lettrix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace LettrixGame {
namespace {

// Every member with a value unlike its default, so that Reset has something to undo in each.
#define LETTRIX_RECORD_MEMBERS(X)                                            \
    X(userName, u"игрок")                                                    \
    X(userID, 17)                                                            \
    X(passwordHash, u"ab12")                                                 \
    X(userExp, 120)                                                          \
    X(tableID, -1)                                                           \
    X(opponentName, u"соперник")                                             \
    X(scores, 9)                                                             \
    X(opponentScores, 4)                                                     \
    X(isPlayerTurn, true)                                                    \
    X(isLoggedIn, true)                                                      \
    X(dict, u"кот\n")                                                        \
    X(gameMode, 0)                                                           \
    X(gameType, 2)                                                           \
    X(turnTime, 60.0f)                                                       \
    X(difficulty, 3)                                                         \
    X(fieldSize, 7)                                                          \
    X(field, Grid<char16_t>(5, 5, u'а'))                                     \
    X(count, Grid<int32_t>(5, 5, 1))                                         \
    X(colors, Grid<int32_t>(5, 5, 2))                                        \
    X(arrows, Grid<int32_t>(5, 5, 0))                                        \
    X(bonuses, Grid<int32_t>(5, 5, 6))                                       \
    X(words[3], u"кот")                                                      \
    X(lastWord, 3)                                                           \
    X(gameOverStatus, -2)                                                    \
    X(win, 5)                                                                \
    X(defeat, 6)                                                             \
    X(isWaitingForTable, true)                                               \
    X(opponentID, -3)                                                        \
    X(opponentIsFriend, true)                                                \
    X(playInvite, (PlayInvite{4, u"друг", PlayInvite::Action::Request}))     \
    X(opponentTurn[2], (Turn{u'к', 1, 2, u"кот"}))                           \
    X(isWaitingForAnswer, true)                                              \
    X(myTurn[0], (Turn{u'*', 0, 0, u"..."}))                                 \
    X(serverTimeCorrect, INT64_MIN)                                          \
    X(gameStart, LocalDateTime(std::chrono::milliseconds(5)))                \
    X(realTurnStart, LocalDateTime(std::chrono::milliseconds(6)))            \
    X(uploadURL, u"http://example.invalid")                                  \
    X(playerLikes, 2)                                                        \
    X(playerRank, u"Гений")                                                  \
    X(friendsCount, 8)                                                       \
    X(opponentLikes, 1)                                                      \
    X(opponentExp, 300)                                                      \
    X(opponentRank, u"Умник")                                                \
    X(userAvatar, std::make_shared<const Picture>())                         \
    X(opponentAvatar, std::make_shared<const Picture>())                     \
    X(friendInvite, (FriendInvite{3, u"друг", FriendInvite::Status::Error})) \
    X(friendsInfo, std::vector<FriendInfo>(2))                               \
    X(userHasLike, true)                                                     \
    X(isOpponentOnline, true)                                                \
    X(isServerBot, true)                                                     \
    X(regName, u"имя")                                                       \
    X(regMail, u"a@b.c")                                                     \
    X(regPass, u"secret")                                                    \
    X(regConfPass, u"secret")                                                \
    X(inCorrectProfile, true)                                                \
    X(newUserInfo, true)                                                     \
    X(noRepeatGame, true)                                                    \
    X(opponentAvatarStatus, 2)                                               \
    X(playerAvatarStatus, 2)                                                 \
    X(newGameInfo, true)                                                     \
    X(regFail, true)                                                         \
    X(pingIsDone, true)                                                      \
    X(noWord, true)                                                          \
    X(versionInfo, 3)                                                        \
    X(opponentHasFriendInvite, true)                                         \
    X(connectFromOtherDevice, true)                                          \
    X(hasInvites, true)                                                      \
    X(port, 1)                                                               \
    X(i, 4)                                                                  \
    X(j, 3)                                                                  \
    X(maxTurn, (Turn{u'я', 0, 0, u"я"}))

TEST(LettrixRecordTest, StartsAtTheDefaults) {
    EXPECT_TRUE(Lettrix::Values() == LettrixValues{});
    EXPECT_FALSE(Lettrix::userName.has_value());
    EXPECT_EQ(Lettrix::gameMode, 1);
    EXPECT_EQ(Lettrix::gameType, 1);
    EXPECT_EQ(Lettrix::fieldSize, 5);
    EXPECT_EQ(Lettrix::lastWord, -1);
    EXPECT_EQ(Lettrix::port, 7284);
    EXPECT_EQ(Lettrix::words.size(), 1000u);
    EXPECT_EQ(Lettrix::opponentTurn.size(), 25u);
    EXPECT_EQ(Lettrix::root.str(), std::nullopt);
    EXPECT_EQ(Lettrix::invRoot.wrd(), std::nullopt);
}

TEST(LettrixRecordTest, ResetRestoresEveryMember) {
    const LettrixValues defaults;
#define LETTRIX_DIRTY(member, value) \
    Lettrix::member = value;         \
    ASSERT_FALSE(Lettrix::member == defaults.member) << #member " needs a value unlike its default";
    LETTRIX_RECORD_MEMBERS(LETTRIX_DIRTY)
#undef LETTRIX_DIRTY
    Lettrix::dict = u"кот\n";
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
    ASSERT_FALSE(Lettrix::Values() == defaults);

    Lettrix::Reset();
    EXPECT_TRUE(Lettrix::Values() == defaults);
#define LETTRIX_EXPECT_DEFAULT(member, value) EXPECT_TRUE(Lettrix::member == defaults.member) << #member;
    LETTRIX_RECORD_MEMBERS(LETTRIX_EXPECT_DEFAULT)
#undef LETTRIX_EXPECT_DEFAULT
    EXPECT_EQ(Lettrix::root.Pool().NodeCount(), 1u);
    EXPECT_EQ(Lettrix::invRoot.Pool().NodeCount(), 1u);
    EXPECT_EQ(Lettrix::root.Pool().Kind(), TrieKind::Forward);
    EXPECT_EQ(Lettrix::invRoot.Pool().Kind(), TrieKind::ReversedPrefix);
}

}  // namespace
}  // namespace LettrixGame
