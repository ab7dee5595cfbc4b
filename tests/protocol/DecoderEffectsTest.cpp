// What each server message does to the shared record and the profile: exactly the members its
// decoder is meant to set, and the bounds on what a hostile server can make it write.
#include "connector/KnownTable.h"
#include "connector/LocalClock.h"
#include "connector/PacketBaseInput.h"
#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolError.h"
#include "tests/protocol/LogCapture.h"
#include "tests/protocol/RecordSnapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

// Sends encoded server messages through the client's dispatch and checks what they change in the
// static Lettrix members and the current UserProfile. The usual pattern is to prepare a state,
// take a RecordSnapshot, call Receive and compare the set of changed member names, so an extra
// write fails a test just as a missing one does. That state is shared by the whole process, so the
// fixture resets it around every test, and some loops over cases call SetUp again themselves.
// Relayed moves are judged against KnownTable, so a move test first needs StartTable or a received
// table. The clock is pinned to one instant so that realTurnStart can be compared exactly.
const LocalDateTime fixedNow{std::chrono::milliseconds(1'700'000'000'000)};

// Lays out 25 letters for a 5 by 5 board, blank except for the given run. The default start, 10 =
// 2 * 5, is the middle row whether rows are counted from the top or from the bottom, so both table
// messages can use the same board. The run must end by index 24, because operator[] checks no
// bounds.
std::vector<char16_t> Board(std::u16string_view middleRow, std::size_t middleStart = 10) {
    std::vector<char16_t> letters(25, u' ');
    for (std::size_t x = 0; x < middleRow.size(); ++x) letters[middleStart + x] = middleRow[x];
    return letters;
}

// The running table that relayed moves are checked against: "домик" along the middle row.
void StartTable(bool isOpponentToMove) {
    Grid<char16_t> field(5, 5, u' ');
    // y counts from the bottom here while a move's row counts from the top, so a move to row 1
    // lands at y = 4 - 1 = 3, right above this word.
    for (std::int32_t x = 0; x < 5; ++x) field(x, 2) = std::u16string_view(u"домик")[static_cast<std::size_t>(x)];
    // The last argument decides whose move is accepted first: mover 1 when it is true, mover 0
    // when it is false.
    KnownTable::Current().Start(field, {u"домик"}, isOpponentToMove);
}

// A move that keeps the rules on that board: т above о, making "от".
const PlayerMoveMessage opponentsGoodMove{.mover = 1, .row = 1, .column = 1, .word = u"от", .c = u'т'};

// Decodes the message through the client's dispatch, from the frame the server would send.
void Receive(const ServerMessage& message) {
    // The frame needs a name of its own: the reader below only views these bytes, so they must
    // outlive the read.
    const std::vector<std::uint8_t> frame = EncodeFrame(message);
    // Skips the four bytes of the length field, since the dispatch expects a packet that begins
    // with its id.
    ByteReader reader{std::span(frame).subspan(4)};
    // A dropped message has to return normally from here. A ProtocolError would leave Receive and
    // fail the calling test, which is why the short body test builds its own reader.
    PacketBaseInput::read(reader);
}

// Resets the shared state on both sides of a test, so nothing arrives from an earlier test and
// nothing leaks into tests that do not use this fixture.
class DecoderEffects : public ::testing::Test {
protected:
    // Tests that loop over cases also call this directly between cases, so it has to work from
    // whatever state the previous case left, including a running table.
    void SetUp() override {
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
        // The lambda needs no capture because fixedNow has static storage.
        SetLocalClock([] { return fixedNow; });
        KnownTable::Current().End();
    }
    void TearDown() override {
        SetLocalClock({});
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
    }
};

// One row of the table test: the state to prepare, the message to send and the complete set of
// members that may differ afterwards. An empty set states that the message must change nothing.
struct EffectCase {
    const char* name;
    std::function<void()> before;  // state that the message finds
    ServerMessage message;
    // Compared for equality, not inclusion. Members of the profile carry the prefix "profile." to
    // keep them apart from Lettrix members, as with profile.user_id and userID.
    std::set<std::string> changed;
};

// A new table against the server's own player, which the negative opponentID marks. cheyHod = 1
// gives the opponent the first move, so moves sent after this message must start with mover 1.
const FindGameMessage botTable{.tableID = 77,
                               .opponentName = u"Бот",
                               .boardSize = 5,
                               .letters = Board(u"домик"),
                               .bonuses = {BonusCell{.row = 0, .column = 1, .kind = 6}},
                               .cheyHod = 1,
                               .opponentID = -5,
                               .like = 0,
                               .opponentAvatarStatus = 2,
                               .opponentExp = 10,
                               .opponentLikes = 3,
                               .opponentRankValue = 300};
// A table that is already being played. Its like field has the opposite sense to the one in
// botTable: 1 here and 0 there both leave userHasLike true. When isServerBot is already set, the
// message leaves userHasLike alone. The "..." among the words is a skipped turn and takes a word
// slot like any other.
const FullTableInfoMessage runningTable{.scores = 12,
                                        .opponentScores = 9,
                                        .opponentName = u"Бот",
                                        .opponentExp = 10,
                                        .opponentLikes = 3,
                                        .like = 1,
                                        .boardSize = 5,
                                        .letters = Board(u"домик"),
                                        .bonuses = {BonusCell{.row = 4, .column = 0, .kind = 2}},
                                        .cheyHod = 1,
                                        .words = {u"дом", u"...", u"мир"}};

TEST_F(DecoderEffects, EachMessageSetsExactlyItsMembers) {
    // The [&] lambdas below keep using this reference across cases, which works because SetUp
    // resets the one profile in place instead of replacing it.
    auto& profile = UserProfile::getCurrentUser();
    const std::vector<EffectCase> cases = {
        {"table assigned",
         [] {
             // These values differ from what the message writes. If they already matched, the
             // snapshot would have no change to report for the flag and the two scores.
             Lettrix::isWaitingForTable = true;
             Lettrix::scores = 4;
             Lettrix::opponentScores = 3;
         },
         botTable,
         {"tableID", "field", "bonuses", "words", "lastWord", "gameOverStatus", "opponentID", "isServerBot",
          "isWaitingForTable", "opponentName", "userHasLike", "opponentAvatarStatus", "opponentExp", "opponentLikes",
          "opponentRank", "scores", "opponentScores"}},
        {"table not found",
         [] { Lettrix::isWaitingForTable = true; },
         TableNotFoundMessage{},
         {"isWaitingForTable", "tableID"}},
        {"opponent's move",
         [] {
             // Without a running table that expects the opponent, the move would be dropped and no
             // member would change.
             StartTable(true);
             Lettrix::isWaitingForAnswer = true;
         },
         opponentsGoodMove,
         {"opponentTurn", "isPlayerTurn", "profile.isPlaying", "realTurnStart", "isWaitingForAnswer"}},
        {"own move echoed",
         [&] {
             // The user must be the one to move, or the echo is dropped. The two flags are then
             // raised by hand so that the end of the user's turn shows up as a change in both.
             StartTable(false);
             Lettrix::isPlayerTurn = true;
             profile.setPlaying(true);
         },
         PlayerMoveMessage{.mover = 0, .row = -1, .column = -1, .word = u"...", .c = u' '},
         {"myTurn", "isPlayerTurn", "profile.isPlaying", "realTurnStart"}},
        {"result while in progress",
         [&] {
             // With status -2 the game is still in progress, so the result is recorded and the
             // playing flag is cleared.
             Lettrix::gameOverStatus = -2;
             profile.setPlaying(true);
         },
         EndGameMessage{.result = 1},
         {"gameOverStatus", "profile.isPlaying"}},
        {"result after the game was decided",
         [&] {
             // A status of 0 is already a decision. The later result must not overwrite it, but it
             // still clears the playing flag.
             Lettrix::gameOverStatus = 0;
             profile.setPlaying(true);
         },
         EndGameMessage{.result = 1},
         {"profile.isPlaying"}},
        {"result at the table's start", [] { Lettrix::gameOverStatus = -3; }, EndGameMessage{.result = 1}, {}},
        {"no rematch",
         [&] {
             // All three are set away from their reset values so that clearing them is visible.
             profile.SetIsWaitingForTable(true);
             Lettrix::win = 2;
             Lettrix::defeat = 1;
         },
         NoRepeatGameMessage{},
         {"profile.isWaitingForTable", "win", "defeat", "noRepeatGame"}},
        {"running table",
         [] { Lettrix::isServerBot = false; },
         runningTable,
         {"scores", "opponentScores", "opponentName", "opponentExp", "opponentLikes", "userHasLike", "field", "bonuses",
          "gameOverStatus", "lastWord", "words", "newGameInfo"}},
        {"running table against the server's player",
         [] { Lettrix::isServerBot = true; },
         runningTable,
         {"scores", "opponentScores", "opponentName", "opponentExp", "opponentLikes", "field", "bonuses",
          "gameOverStatus", "lastWord", "words", "newGameInfo"}},
        {"move time", {}, GetMoveTimeMessage{.elapsedMs = 61500}, {"serverTimeCorrect"}},
        {"table deleted", {}, DeleteTableMessage{.tableID = 7}, {"tableID"}},
        {"word refused", {}, CheckWordMessage{.reason = 0}, {"noWord"}},
        {"autoreg",
         {},
         AutoregMessage{.userID = 5, .passwordHash = {0x0F, 0xA0}, .login = u"Ёж"},
         {"profile.user_id", "profile.passwordHash", "profile.login", "userID", "passwordHash", "userName"}},
        {"user info",
         {},
         UserInfoMessage{.userID = 5, .exp = 120, .name = u"Ан", .likes = 3, .avatarStatus = 2, .rankValue = 120},
         {"profile.user_id", "userID", "userExp", "userName", "playerLikes", "playerAvatarStatus", "playerRank",
          "isLoggedIn", "newUserInfo"}},
        {"profile data accepted", {}, CheckProfileDataMessage{.result = 1}, {}},
        {"profile data rejected",
         {},
         CheckProfileDataMessage{.result = 0},
         {"inCorrectProfile", "isLoggedIn", "regFail"}},
        {"name changed",
         [&] { profile.setLogin(u"старое"); },
         ChangePlayerNameMessage{.result = 1, .userID = 5},
         {"profile.login"}},
        {"name refused", [&] { profile.setLogin(u"старое"); }, ChangePlayerNameMessage{.result = 0}, {}},
        {"version accepted", {}, CheckClientVersionMessage{.verdict = 0}, {"versionInfo"}},
        {"version too old", {}, CheckClientVersionMessage{.verdict = 7}, {"versionInfo"}},
        {"ping", {}, PingMessage{}, {"pingIsDone"}},
        {"other device", {}, ConnectFromOtherDeviceMessage{}, {"connectFromOtherDevice"}},
        {"picture number", {}, GetAvatarHashMessage{.avatarHash = -9}, {"profile.avatarHash"}},
        {"friends list",
         {},
         FriendsGetMessage{
             .friends = {FriendEntry{.online = 1, .status = 4, .userID = 7, .exp = 10, .userName = u"Ли"},
                         FriendEntry{.online = 0, .status = 3, .userID = 8, .exp = 20, .userName = u"Ян"}}},
         {"friendsCount", "hasInvites", "friendsInfo"}},
        {"empty friends list",
         [] {
             // Starts from a count and an invite flag that an empty list must clear, which shows
             // that such a list is applied and not ignored.
             Lettrix::friendsCount = 3;
             Lettrix::hasInvites = true;
         },
         FriendsGetMessage{},
         {"friendsCount", "hasInvites", "friendsInfo"}},
        {"friendship event",
         {},
         InviteFriendMessage{.userID = 12, .status = 4, .friendFlag = 1, .userName = u"Друг"},
         {"opponentIsFriend", "friendInvite"}},
        {"friendship event while one is pending",
         [] {
             // The event for user 12 must not replace the pending one of user 3, which has still
             // to be handled. The friend flag is independent of that and is updated anyway.
             Lettrix::friendInvite = FriendInvite{.userID = 3, .userName = u"А", .status = FriendInvite::Status::OK};
         },
         InviteFriendMessage{.userID = 12, .status = 4, .friendFlag = 1, .userName = u"Друг"},
         {"opponentIsFriend"}},
        {"friendship flag left alone",
         [] { Lettrix::opponentIsFriend = true; },
         InviteFriendMessage{.userID = 12, .status = 6, .friendFlag = 2, .userName = u"Друг"},
         {"friendInvite"}},
        {"invitation to play",
         {},
         PlayWithFriendMessage{.userID = 12, .action = 3, .userName = u"Друг"},
         {"playInvite"}},
        {"invitation while one is pending",
         [] { Lettrix::playInvite = PlayInvite{.userID = 3, .userName = u"А", .action = PlayInvite::Action::Accept}; },
         PlayWithFriendMessage{.userID = 12, .action = 3, .userName = u"Друг"},
         {}},
        {"like refused",
         [] { Lettrix::opponentLikes = 4; },
         AddLikeMessage{.value = -1},
         {"userHasLike", "opponentLikes"}},
        {"own like count", {}, AddLikeMessage{.value = 12}, {"playerLikes"}},
    };
    // All cases run inside a single test, so isolation between them is done by hand in this loop.
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest calls SetUp once per test, not once per case. Without this call a case would
        // inherit the members set by the one before it.
        SetUp();
        // Cases written with {} hold an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.before) c.before();
        // Taken after the preparation, so that the changes made by the before step are not blamed
        // on the message.
        const RecordSnapshot before;
        Receive(c.message);
        EXPECT_EQ(before.ChangedMembers(), c.changed);
    }
}

// Letters and bonus cells of a new table use opposite row orders. Letters run from the bottom row
// up, while a bonus row counts from the top: the bonus at row 0, column 1 ends up at x = 1, y = 4
// - 0 = 4.
TEST_F(DecoderEffects, TableAssignedLaysTheBoardFromTheBottomRowUp) {
    Receive(botTable);
    // Index 10..14 of the message is y = 2, the middle row.
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ((*Lettrix::field)(x, 2), std::u16string_view(u"домик")[x]);
    EXPECT_EQ((*Lettrix::field)(0, 0), u' ');
    // The start word is read off the middle row and takes slot 0, so lastWord, the index of the
    // last filled slot, is 0 and not 1.
    EXPECT_EQ(Lettrix::words[0], u"домик");
    EXPECT_EQ(Lettrix::lastWord, 0);
    EXPECT_EQ((*Lettrix::bonuses)(1, 4), 6);  // server row 0 is the top
    // -1 marks a cell without a bonus. It cannot be 0, because 0 is a valid kind.
    EXPECT_EQ((*Lettrix::bonuses)(0, 0), -1);
    EXPECT_EQ(Lettrix::gameOverStatus, -2);
    EXPECT_TRUE(Lettrix::isServerBot);
    EXPECT_TRUE(Lettrix::userHasLike);
    EXPECT_EQ(Lettrix::opponentRank, u"Гений");
    // The second table arrives on top of the first without a reset, so this part also shows that a
    // new table replaces the flags left by the old one.
    FindGameMessage human = botTable;
    human.opponentID = 17;
    human.cheyHod = 0;
    // On a new table 1 means that the like is no longer available, hence userHasLike turns false.
    human.like = 1;
    Receive(human);
    EXPECT_FALSE(Lettrix::isServerBot);
    EXPECT_FALSE(Lettrix::userHasLike);
    EXPECT_EQ(Lettrix::gameOverStatus, -3);
}

// A bad letter off the middle row costs only its own cell, which becomes blank, and the table is
// still accepted. In the start word it would refuse the whole table, as the malformed board test
// shows.
TEST_F(DecoderEffects, StoresLettersOutsideTheAlphabetAsEmptyCells) {
    FullTableInfoMessage table = runningTable;
    // ё is U+0451 and lies outside the block from а (U+0430) to я (U+044F), so it counts as
    // foreign just like the Latin letter below.
    table.letters[0] = u'ё';
    table.letters[1] = u'A';
    Receive(table);
    EXPECT_EQ((*Lettrix::field)(0, 4), u' ');
    EXPECT_EQ((*Lettrix::field)(1, 4), u' ');
    EXPECT_EQ(Lettrix::words[0], u"домик");
}

// A running table lists its letters from the top row, so index 0 is x = 0, y = 4. The start word
// still fills slot 0, and the three words of the message follow in slots 1 to 3, which makes
// lastWord 3.
TEST_F(DecoderEffects, RunningTableReadsTheBoardFromTheTopRowDown) {
    FullTableInfoMessage table = runningTable;
    table.letters[0] = u'я';  // server row 0, column 0: the top left cell
    Receive(table);
    EXPECT_EQ((*Lettrix::field)(0, 4), u'я');
    EXPECT_EQ(Lettrix::words[0], u"домик");
    EXPECT_EQ(Lettrix::lastWord, 3);
    EXPECT_EQ(Lettrix::words[1], u"дом");
    EXPECT_EQ(Lettrix::words[2], u"...");
    EXPECT_EQ(Lettrix::words[3], u"мир");
    // The bonus was sent for row 4, the bottom row, so it lands at y = 4 - 4 = 0.
    EXPECT_EQ((*Lettrix::bonuses)(0, 0), 2);
    EXPECT_TRUE(Lettrix::userHasLike);  // 1 here means the like was already given
}

TEST_F(DecoderEffects, RunningTableWritesIntoTheBoardOnScreen) {
    // Both grids are filled with values that the message does not contain, so any cell the decoder
    // failed to rewrite would keep its ж or 4.
    Lettrix::field.emplace(5, 5, u'ж');
    Lettrix::bonuses.emplace(5, 5, 4);
    const Grid<char16_t>* field = &*Lettrix::field;
    Receive(runningTable);
    EXPECT_EQ(&*Lettrix::field, field);
    EXPECT_EQ((*Lettrix::field)(0, 0), u' ');
    // No bonus was sent for this cell, so the old 4 must be cleared and not merely left in place.
    EXPECT_EQ((*Lettrix::bonuses)(4, 4), -1);
}

// The start word occupies slot 0, which leaves slots 1 to 999 for the message. Of its 1200 words
// 999 are stored and the last 201 are dropped, while the rest of the table still applies.
TEST_F(DecoderEffects, RunningTableStopsAtTheLastWordSlot) {
    FullTableInfoMessage table = runningTable;
    table.words.assign(1200, u"кот");
    const LogCapture log;
    Receive(table);
    EXPECT_EQ(Lettrix::lastWord, 999);
    EXPECT_EQ(Lettrix::words[999], u"кот");
    EXPECT_TRUE(log.Contains("used words past slot 999 dropped"));
}

// A bonus outside the board or of an unknown kind is skipped on its own; the table and its other
// bonuses are kept.
TEST_F(DecoderEffects, BoundsBonusCells) {
    FindGameMessage table = botTable;
    // Rows and columns must be 0 to 4, and kinds 9 and -4 are refused. The row of -2147483648
    // shows why the range check has to come before the flip: 4 - (-2147483648) does not fit in 32
    // bits. It is written as -2147483647 - 1 because 2147483648 is not an int literal.
    table.bonuses = {BonusCell{.row = 5, .column = 0, .kind = 1},
                     BonusCell{.row = 0, .column = -1, .kind = 1},
                     BonusCell{.row = 2, .column = 2, .kind = 9},
                     BonusCell{.row = 3, .column = 3, .kind = -4},
                     BonusCell{.row = -2147483647 - 1, .column = 0, .kind = 1},
                     BonusCell{.row = 4, .column = 4, .kind = 0}};
    Receive(table);
    // Comparing whole grids also catches a refused bonus that was written to some other cell.
    EXPECT_EQ(*Lettrix::bonuses, [] {
        Grid<std::int32_t> expected(5, 5, -1);
        expected(4, 0) = 0;  // the only cell in range with a known kind
        return expected;
    }());
}

// A malformed board must be recognised before anything is written, because a half applied table
// would leave the record and the known table in disagreement.
TEST_F(DecoderEffects, DropsATableWithAMalformedBoardAndChangesNothing) {
    struct Case {
        const char* name;
        std::int32_t size;
        std::vector<char16_t> letters;
        bool refusesRunningTable;  // a rejoined table may hold letters off its middle row
    };
    // The start word is intact here and only index 0, off the middle row, holds a letter. A new
    // table cannot have one there, but in a running table it may come from an earlier move.
    std::vector<char16_t> extraLetter = Board(u"домик");
    extraLetter[0] = u'я';
    const std::vector<Case> cases = {
        {"no board", 0, {}, true},
        {"4 by 4", 4, std::vector<char16_t>(16, u'а'), true},
        {"6 by 6", 6, std::vector<char16_t>(36, u'а'), true},
        {"a gap in the start word", 5, Board(u"до ик"), true},
        {"a letter outside а..я in the start word", 5, Board(u"дёмик"), true},
        {"no start word", 5, Board(u""), true},
        {"a new table with a letter off the middle row", 5, extraLetter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also ends any table still running from the previous case, so the IsRunning check below
        // speaks for this case alone.
        SetUp();
        FindGameMessage table = botTable;
        table.boardSize = c.size;
        table.letters = c.letters;
        FullTableInfoMessage running = runningTable;
        running.boardSize = c.size;
        running.letters = c.letters;
        // A fresh capture for each case, so a log line from an earlier case cannot satisfy this
        // one.
        const LogCapture log;
        const RecordSnapshot before;
        Receive(table);
        if (c.refusesRunningTable) Receive(running);
        EXPECT_EQ(before.ChangedMembers(), std::set<std::string>{});
        // A refused board must not become the basis for checking later moves either.
        EXPECT_FALSE(KnownTable::Current().IsRunning());
        EXPECT_TRUE(log.ContainsPrefix("PACKET_FIND_GAME dropped"));
    }
}

// The server is checked as it checks the app: a relayed move that breaks the table's rules is
// dropped, and board, scores, queues and turn stay as they were; good moves still apply.
TEST_F(DecoderEffects, DropsServerMovesThatBreakTheTableRules) {
    struct Case {
        const char* name;
        PlayerMoveMessage move;
    };
    // Each row aims at one rule. Row 2 is y = 2, where the start word lies. The out of turn move
    // is the good move with the wrong mover. "кот" cannot be traced because its к is at column 4
    // and its о at column 1. "домик" counts as used from the start.
    const std::vector<Case> bad = {
        {"occupied cell", {.mover = 1, .row = 2, .column = 0, .word = u"да", .c = u'а'}},
        {"out of turn", {.mover = 0, .row = 1, .column = 1, .word = u"от", .c = u'т'}},
        {"untraceable word", {.mover = 1, .row = 1, .column = 1, .word = u"кот", .c = u'т'}},
        {"used word", {.mover = 1, .row = 1, .column = 0, .word = u"домик", .c = u'а'}},
        {"off-board cell", {.mover = 1, .row = 5, .column = 1, .word = u"от", .c = u'т'}},
        {"foreign letter", {.mover = 1, .row = 1, .column = 1, .word = u"оt", .c = u't'}},
        {"no letter beside the cell", {.mover = 1, .row = 0, .column = 0, .word = u"я", .c = u'я'}},
    };
    Receive(botTable);  // the opponent moves first
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        // No SetUp in this loop: a dropped move does not pass the turn, so the same table serves
        // all the cases.
        const RecordSnapshot before;
        Receive(c.move);
        EXPECT_EQ(before.ChangedMembers(), std::set<std::string>{});
        EXPECT_TRUE(log.ContainsPrefix("move dropped"));
    }

    // The good move comes last to show that seven refusals have not disturbed the table or its
    // turn.
    Receive(opponentsGoodMove);
    // Column 1 becomes i = 1 and row 1 becomes j = 4 - 1 = 3.
    EXPECT_EQ(Lettrix::opponentTurn[0], (Turn{.c = u'т', .i = 1, .j = 3, .wrd = u"от"}));
    EXPECT_TRUE(Lettrix::isPlayerTurn);
    {
        SCOPED_TRACE("the opponent twice in a row, and the word it just played");
        const RecordSnapshot before;
        // м below о would make a traceable "мо", so only the turn order refuses this move.
        Receive(PlayerMoveMessage{.mover = 1, .row = 3, .column = 1, .word = u"мо", .c = u'м'});
        // It is the user's turn and о beside the new т can be traced, so only the reuse of "от"
        // refuses it.
        Receive(PlayerMoveMessage{.mover = 0, .row = 1, .column = 0, .word = u"от", .c = u'о'});
        EXPECT_EQ(before.ChangedMembers(), std::set<std::string>{});
    }
    // The user's reply: о above м, making "мо".
    Receive(PlayerMoveMessage{.mover = 0, .row = 1, .column = 2, .word = u"мо", .c = u'о'});
    // The opponent's refused "мо" was not entered as used, otherwise this reply would have been
    // dropped as a repeat.
    EXPECT_EQ(Lettrix::myTurn[0], (Turn{.c = u'о', .i = 2, .j = 3, .wrd = u"мо"}));
    EXPECT_FALSE(Lettrix::isPlayerTurn);
    Receive(PlayerMoveMessage{.mover = 1, .row = -1, .column = -1, .word = u"...", .c = u' '});
    EXPECT_TRUE(Lettrix::opponentTurn[1].has_value()) << "a skip in turn is always a move";
    Receive(EndGameMessage{.result = 1});
    // Taken after the result has been applied, since that message may itself change members.
    const RecordSnapshot over;
    // After the opponent's skip it would be the user's turn and a skip needs no cell, so only the
    // end of the game can refuse this one.
    Receive(PlayerMoveMessage{.mover = 0, .row = -1, .column = -1, .word = u"...", .c = u' '});
    EXPECT_EQ(over.ChangedMembers(), std::set<std::string>{}) << "no move after the game's end";
}

// Earlier moves may still be waiting, so a new one goes behind them: with slots 0 to 2 taken it
// lands in slot 3, and slot 4 stays empty. The opponent's move also hands the turn to the user and
// stamps its start with the current time.
TEST_F(DecoderEffects, QueuesMovesInTheFirstEmptySlot) {
    StartTable(true);
    for (int k = 0; k < 3; ++k)
        Lettrix::opponentTurn[static_cast<std::size_t>(k)] = Turn{.c = u'а', .i = k, .j = 0, .wrd = u"а"};
    Receive(opponentsGoodMove);
    EXPECT_EQ(Lettrix::opponentTurn[3], (Turn{.c = u'т', .i = 1, .j = 3, .wrd = u"от"}));
    EXPECT_FALSE(Lettrix::opponentTurn[4].has_value());
    EXPECT_TRUE(Lettrix::isPlayerTurn);
    EXPECT_TRUE(UserProfile::getCurrentUser().isPlaying());
    EXPECT_EQ(Lettrix::realTurnStart, fixedNow);
}

// A skip goes through the same row flip as a real move: row -1 gives j = 4 - (-1) = 5, and i stays
// -1. Code that reads the queue must recognise this cell before using it as a grid index.
TEST_F(DecoderEffects, KeepsASkipWithItsOutOfBoardCell) {
    StartTable(false);
    Receive(PlayerMoveMessage{.mover = 0, .row = -1, .column = -1, .word = u"...", .c = u' '});
    EXPECT_EQ(Lettrix::myTurn[0], (Turn{.c = u' ', .i = -1, .j = 5, .wrd = u"..."}));
}

TEST_F(DecoderEffects, DropsA26thMoveAndAMoveOffTheBoard) {
    StartTable(true);
    // Fills every slot, so the next valid move has nowhere to go. It must be refused as a whole,
    // with neither an old move overwritten nor the turn passed on.
    for (auto& slot : Lettrix::opponentTurn) slot = Turn{.c = u'а', .i = 0, .j = 0, .wrd = u"а"};
    const LogCapture log;
    const RecordSnapshot full;
    Receive(opponentsGoodMove);
    EXPECT_EQ(full.ChangedMembers(), std::set<std::string>{});
    EXPECT_TRUE(log.Contains("move dropped: all 25 slots of opponentTurn are taken"));

    struct Case {
        const char* name;
        PlayerMoveMessage move;
    };
    // Starts again with the user to move, so that the moves with mover 0 below are not refused for
    // being out of turn.
    StartTable(false);
    // Covers the cell, the letter and the skip marker. The cell (-1, -1) is accepted only together
    // with the word "...", so it cannot carry an ordinary word past the bounds check.
    const std::vector<Case> offBoard = {
        {"row below the board", {.mover = 0, .row = 5, .column = 0, .word = u"кот", .c = u'т'}},
        {"negative column", {.mover = 0, .row = 0, .column = -1, .word = u"кот", .c = u'т'}},
        {"huge row", {.mover = 0, .row = -2147483647 - 1, .column = 0, .word = u"кот", .c = u'т'}},
        {"letter outside а..я", {.mover = 0, .row = 0, .column = 0, .word = u"кот", .c = u'ё'}},
        {"skip cell without the skip word", {.mover = 0, .row = -1, .column = -1, .word = u"кот", .c = u' '}},
    };
    for (const Case& c : offBoard) {
        SCOPED_TRACE(c.name);
        const RecordSnapshot before;
        Receive(c.move);
        EXPECT_EQ(before.ChangedMembers(), std::set<std::string>{});
    }
}

TEST_F(DecoderEffects, CountsFriendsAndInvitesAndKeepsLowExperienceBits) {
    const LogCapture log;
    // 0x100000032 is 2^32 + 50, so keeping the low 32 bits leaves an experience of 50. The value
    // -1 stays -1.
    Receive(FriendsGetMessage{.friends = {
                                  FriendEntry{.online = 1,
                                              .status = 4,
                                              .userID = 7,
                                              .exp = 0x100000032,
                                              .userName = u"Ли",
                                              .likes = 2,
                                              .avatarStatus = 2,
                                              .rankValue = 50},
                                  FriendEntry{.online = 2, .status = 3, .userID = 8, .exp = -1, .userName = u"Ян"},
                                  FriendEntry{.online = 0, .status = 4, .userID = 9, .exp = 0, .userName = u"Ом"},
                              }});
    // The two entries with status 4 are friends, whether online or not. The one with status 3 is
    // an invite and is left out of the count.
    EXPECT_EQ(Lettrix::friendsCount, 2);
    EXPECT_TRUE(Lettrix::hasInvites);
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run on a
    // shorter one.
    ASSERT_EQ(Lettrix::friendsInfo->size(), 3u);
    EXPECT_EQ((*Lettrix::friendsInfo)[0],
              FriendInfo(7, u"Ли", FriendInfo::Status::YouAreFriends, true, 50, 2, u"Умник", 2));
    EXPECT_FALSE((*Lettrix::friendsInfo)[1].isOnline);  // only 1 means online
    EXPECT_EQ((*Lettrix::friendsInfo)[1].exp, -1);
    EXPECT_TRUE(log.Contains("Invites 1"));
}

TEST_F(DecoderEffects, LogsNoInvitesForAnEmptyList) {
    const LogCapture log;
    Receive(FriendsGetMessage{});
    // The list must be present but empty. An absent one would not compare equal to an empty
    // vector.
    EXPECT_EQ(Lettrix::friendsInfo, std::vector<FriendInfo>{});
    EXPECT_TRUE(log.Contains("Invites 0"));
}

// Each byte gives two digits, so the leading zero of 0x0F is kept. The captured lines are searched
// for the digest because the decoder writes to the log while handling this message.
TEST_F(DecoderEffects, KeepsTheDigestAsUpperCaseHexAndNeverLogsIt) {
    const LogCapture log;
    Receive(AutoregMessage{.userID = 5, .passwordHash = {0x0F, 0xA0, 0xBC}, .login = u"Ёж"});
    EXPECT_EQ(UserProfile::getCurrentUser().getPasswordHash(), u"0FA0BC");
    EXPECT_EQ(Lettrix::passwordHash, u"0FA0BC");
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("0FA0BC"), std::string::npos) << line;
}

// A newline in a remote name could otherwise start a false log line. It is written as \x0A and the
// backslash is doubled, so escaped text cannot be confused with the original.
TEST_F(DecoderEffects, EscapesAndCutsRemoteTextInTheLog) {
    const LogCapture log;
    std::u16string name = u"a\nb\\";
    // ж takes two bytes in UTF-8, so this adds 6000 bytes, far over the limit of 1024 bytes for a
    // line.
    name += std::u16string(3000, u'ж');
    Receive(PlayWithFriendMessage{.userID = 1, .action = 3, .userName = name});
    bool found = false;
    for (const std::string& line : log.Lines()) {
        // rfind with position 0 matches only at the start of the line, so this skips every line
        // that does not begin with the escaped name.
        if (line.rfind("a\\x0Ab\\\\", 0) != 0) continue;
        found = true;
        EXPECT_LE(line.size(), 1024u);
    }
    // Without this check the test would pass if the name were never logged, as the loop would then
    // compare nothing.
    EXPECT_TRUE(found);
}

TEST_F(DecoderEffects, TakesBackARefusedLikeWithoutOverflow) {
    // The lowest 32 bit value: one less would be signed overflow, which is undefined, so the
    // decoder has to leave the count where it is.
    Lettrix::opponentLikes = -2147483647 - 1;
    Receive(AddLikeMessage{.value = -1});
    EXPECT_EQ(Lettrix::opponentLikes, -2147483647 - 1);
    EXPECT_TRUE(Lettrix::userHasLike);
}

// A decoder must read its whole body before it writes to the record. Here the early fields are
// complete and only the end is missing, yet not even the user id may be applied.
TEST_F(DecoderEffects, AppliesNothingFromAShortBody) {
    const std::vector<std::uint8_t> frame = EncodeFrame(UserInfoMessage{.userID = 5, .name = u"Ан"});
    const RecordSnapshot before;
    // Skips the four length bytes and also cuts the last byte of the body.
    ByteReader reader{std::span(frame).subspan(4, frame.size() - 4 - 1)};
    EXPECT_THROW(PacketBaseInput::read(reader), ProtocolError);
    EXPECT_EQ(before.ChangedMembers(), std::set<std::string>{});
}

}  // namespace
}  // namespace LettrixGame
