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
    X(tableID, TableID::Deleted)                                             \
    X(opponentName, u"соперник")                                             \
    X(scores, 9)                                                             \
    X(opponentScores, 4)                                                     \
    X(isPlayerTurn, true)                                                    \
    X(isLoggedIn, true)                                                      \
    X(dict, u"кот\n")                                                        \
    X(gameMode, GameMode::Online)                                            \
    X(gameType, GameType::WithoutBonuses)                                    \
    X(turnTime, 60.0f)                                                       \
    X(difficulty, Difficulty::Master)                                        \
    X(fieldSize, 7)                                                          \
    X(field, Grid<char16_t>(5, 5, u'а'))                                     \
    X(count, Grid<int32_t>(5, 5, VisitMark::Free))                           \
    X(colors, Grid<int32_t>(5, 5, CellColor::InWord))                        \
    X(arrows, Grid<int32_t>(5, 5, CellArrow::FromBelow))                     \
    X(bonuses, Grid<int32_t>(5, 5, BonusKind::DoubleWord))                   \
    X(words[3], u"кот")                                                      \
    X(lastWord, 3)                                                           \
    X(gameOverStatus, GameOverStatus::InProgress)                            \
    X(win, 5)                                                                \
    X(defeat, 6)                                                             \
    X(isWaitingForTable, true)                                               \
    X(opponentID, -3)                                                        \
    X(opponentIsFriend, true)                                                \
    X(playInvite, (PlayInvite{4, u"друг", PlayInvite::Action::Request}))     \
    X(opponentTurn[2], (Turn{u'к', 1, 2, u"кот"}))                           \
    X(isWaitingForAnswer, true)                                              \
    X(myTurn[0], (Turn{u'*', 0, 0, u"..."}))                                 \
    X(serverTimeCorrect, noServerTimeCorrect)                                \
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
    X(opponentAvatarStatus, AvatarStatus::Available)                         \
    X(playerAvatarStatus, AvatarStatus::Hidden)                              \
    X(newGameInfo, true)                                                     \
    X(regFail, true)                                                         \
    X(pingIsDone, true)                                                      \
    X(noWord, true)                                                          \
    X(versionInfo, VersionInfo::UpdateRequired)                              \
    X(opponentHasFriendInvite, true)                                         \
    X(connectFromOtherDevice, true)                                          \
    X(hasInvites, true)                                                      \
    X(port, 1)                                                               \
    X(i, 4)                                                                  \
    X(j, 3)                                                                  \
    X(maxTurn, (Turn{u'я', 0, 0, u"я"}))

// The numbers themselves are fixed: the server's messages, the stored settings and the order of
// the screens' pictures use them.
static_assert(GameMode::Online == 0 && GameMode::AgainstComputer == 1 && GameMode::TwoOnOneDevice == 2);
// Game types count from 1 while game modes count from 0, so a zero-initialised number is a valid
// mode but neither of these types.
static_assert(GameType::WithBonuses == 1 && GameType::WithoutBonuses == 2);
// levelCount covers the strengths 0 to 3, so position % levelCount, as the self-play test of the
// move search uses it, runs from Infant to Master and back: position 3 gives 3, position 4 gives
// 0.
static_assert(Difficulty::Infant == 0 && Difficulty::Master == 3 && Difficulty::levelCount == 4);
// Grandmaster is 4, just past levelCount, so a remainder by levelCount cannot reach it;
// offlineLevelCount is one larger and takes it in.
static_assert(Difficulty::Grandmaster == 4 && Difficulty::offlineLevelCount == 5);
// The values are seconds, 2 * 60 = 120 and 5 * 60 = 300, with 0 standing for no limit; code that
// counts down must test for 0 first.
static_assert(TurnTime::Unlimited == 0 && TurnTime::TwoMinutes == 120 && TurnTime::FiveMinutes == 300 &&
              TurnTime::Online == 116);
// Free is the nonzero mark, so a grid of zeros reads as every cell already on the path. A new
// count grid has to be filled with Free before a search, as LiteralGetTurn does.
static_assert(VisitMark::OnPath == 0 && VisitMark::Free == 1);
static_assert(CellColor::None == 0 && CellColor::MayPlace == 1 && CellColor::InWord == 2 && CellColor::NewLetter == 3);
// None is -1 because 0 is a real direction. An arrow grid filled with zeros would point from below
// in every cell.
static_assert(CellArrow::None == -1 && CellArrow::FromBelow == 0 && CellArrow::FromLeft == 1 &&
              CellArrow::FromAbove == 2 && CellArrow::FromRight == 3);
// count is the number of real kinds, 0 to 6, and leaves None out. A kind must be compared with
// None before it serves as an index, since -1 lies before the first element.
static_assert(BonusKind::None == -1 && BonusKind::MinusThree == 0 && BonusKind::PlusOne == 3 &&
              BonusKind::DoubleWord == 6 && BonusKind::count == 7);
// OpponentMovesFirst and InProgress share -2, so the status alone cannot tell them apart, and a
// switch naming both as cases would not compile. Only PlayerMovesFirst, -3, stands out among the
// states before the end.
static_assert(GameOverStatus::PlayerMovesFirst == -3 && GameOverStatus::OpponentMovesFirst == -2 &&
              GameOverStatus::InProgress == -2 && GameOverStatus::Draw == -1 && GameOverStatus::Lost == 0 &&
              GameOverStatus::Won == 1);
// The finished range is bounded on both sides: -3 and -2 lie below it and 2 lies above it. A bare
// test for status >= Draw would wrongly accept 2.
static_assert(!GameOverStatus::IsOver(GameOverStatus::PlayerMovesFirst) &&
              !GameOverStatus::IsOver(GameOverStatus::InProgress) && GameOverStatus::IsOver(GameOverStatus::Draw) &&
              GameOverStatus::IsOver(GameOverStatus::Won) && !GameOverStatus::IsOver(2));
// Deleted is nonzero like a real number, so a test against None alone would take a deleted table
// for an existing one.
static_assert(TableID::None == 0 && TableID::Deleted == -1);
// UpdateRequired is also nonzero, so the answer must be compared with Accepted and not merely
// tested for being set.
static_assert(VersionInfo::Unknown == 0 && VersionInfo::Accepted == 1 && VersionInfo::UpdateRequired == -1);
static_assert(AvatarStatus::None == 0 && AvatarStatus::Available == 2 && AvatarStatus::Hidden == 3);
// The smallest int64_t has no positive counterpart, so negating it overflows; compare with it
// before doing arithmetic. Zero stays free as an ordinary correction.
static_assert(noServerTimeCorrect == INT64_MIN);

// Reads the shared record without calling Reset first, since a Reset here would hide a wrong
// initial value. It therefore depends on earlier tests in the same process leaving the record at
// its defaults.
TEST(LettrixRecordTest, StartsAtTheDefaults) {
    // This would still hold if a default changed in both places at once; the literal values below
    // catch that for the members they name.
    EXPECT_TRUE(Lettrix::Values() == LettrixValues{});
    EXPECT_FALSE(Lettrix::userName.has_value());
    EXPECT_EQ(Lettrix::gameMode, GameMode::AgainstComputer);
    EXPECT_EQ(Lettrix::gameType, GameType::WithBonuses);
    EXPECT_EQ(Lettrix::fieldSize, 5);
    // -1 is no index into words, whereas 0 would be one.
    EXPECT_EQ(Lettrix::lastWord, -1);
    EXPECT_EQ(Lettrix::port, 7284);
    // Both lists have their full size from the start, which lets the member table assign words[3]
    // and opponentTurn[2] without growing them.
    EXPECT_EQ(Lettrix::words.size(), 1000u);
    EXPECT_EQ(Lettrix::opponentTurn.size(), 25u);
    // A root without children has no letter string at all, which is different from an empty one.
    EXPECT_EQ(Lettrix::root.str(), std::nullopt);
    EXPECT_EQ(Lettrix::invRoot.wrd(), std::nullopt);
}

// Dirties the record, proves it dirty, resets it and compares. A new member needs its own row in
// the table: without one it keeps its default here, and a Reset that forgot it would still pass.
TEST(LettrixRecordTest, ResetRestoresEveryMember) {
    const LettrixValues defaults;
// Each assignment is checked at once, because a row whose value equals the default would later
// pass without Reset doing anything. ASSERT stops the test there, and #member names the row.
#define LETTRIX_DIRTY(member, value) \
    Lettrix::member = value;         \
    ASSERT_FALSE(Lettrix::member == defaults.member) << #member " needs a value unlike its default";
    // Values with commas inside braces are wrapped in parentheses in the table; otherwise the
    // preprocessor would split them into extra arguments.
    LETTRIX_RECORD_MEMBERS(LETTRIX_DIRTY)
#undef LETTRIX_DIRTY
    Lettrix::dict = u"кот\n";
    // The tries have no row in the table, so they are built here to give the node counts below
    // something to undo.
    Lettrix::BuildTree();
    Lettrix::BuildInvertedTree();
    // Shows that the whole-record comparison can fail; an == that always held would make the check
    // after Reset worthless.
    ASSERT_FALSE(Lettrix::Values() == defaults);

    Lettrix::Reset();
    // EXPECT lets the test go on after a mismatch, so the checks by member below can name the
    // culprit.
    EXPECT_TRUE(Lettrix::Values() == defaults);
// The same rows serve again with their values ignored.
#define LETTRIX_EXPECT_DEFAULT(member, value) EXPECT_TRUE(Lettrix::member == defaults.member) << #member;
    LETTRIX_RECORD_MEMBERS(LETTRIX_EXPECT_DEFAULT)
#undef LETTRIX_EXPECT_DEFAULT
    EXPECT_EQ(Lettrix::root.Pool().NodeCount(), 1u);
    // An emptied trie still counts its root, so 1 and not 0 means that the words are gone.
    EXPECT_EQ(Lettrix::invRoot.Pool().NodeCount(), 1u);
    // Two empty tries have equal node counts, so only the kind shows that Reset has not swapped
    // them or made both alike.
    EXPECT_EQ(Lettrix::root.Pool().Kind(), TrieKind::Forward);
    EXPECT_EQ(Lettrix::invRoot.Pool().Kind(), TrieKind::ReversedPrefix);
}

}  // namespace
}  // namespace LettrixGame
