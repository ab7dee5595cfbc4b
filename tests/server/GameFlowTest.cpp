// Whole games against a real server: pairing, echoed moves, every rejection, surrender, the
// end by skips, computer players, rematches and rejoining.
#include "tests/server/LoopbackFixture.h"

#include "server/MoveCheck.h"

#include "engine/WordListText.h"

namespace LettrixServer {
namespace {

using namespace LettrixGame;

using GameFlowTest = LoopbackServerTest;

// The two players with the one to move first.
std::pair<Player*, Player*> ByTurn(Player& a, Player& b) {
    // Only a's table is asked; if a is not to move, b is taken to be. Both players must be seated
    // first, because the table is dereferenced. The result holds pointers, so swapping the pair
    // changes the roles and leaves the players where they are.
    return a.table->isMyMove ? std::pair{&a, &b} : std::pair{&b, &a};
}

TEST_F(GameFlowTest, PairsTwoPlayersAndEchoesEveryMoveToBoth) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b, 1);
    EXPECT_EQ(a.table->tableID, b.table->tableID);
    EXPECT_NE(a.table->isMyMove, b.table->isMyMove);
    EXPECT_EQ(a.table->board, b.table->board);
    auto [first, second] = ByTurn(a, b);
    // Moves until the game ends: words while the engine finds them, skips after.
    std::optional<EndGameMessage> endA, endB;
    // Twenty empty cells allow at most 20 words, and six skips in a row end a game, so 60 turns
    // leave ample room. The short wait after each turn notices the end without slowing the game
    // much.
    for (int turn = 0; turn < 60 && !endA; ++turn) {
        PlayOnce(*first, second);
        std::swap(first, second);
        endA = a->WaitFor<EndGameMessage>(50ms);
    }
    ASSERT_TRUE(endA.has_value());
    endB = b->WaitFor<EndGameMessage>();
    ASSERT_TRUE(endB.has_value());
    // A result of -1 is a draw and must reach both sides. Otherwise one side gets 1 and the other
    // 0, hence the sum of 1, and only the winner earns the 10 points of experience.
    if (endA->result == -1) {
        EXPECT_EQ(endB->result, -1);
    } else {
        EXPECT_EQ(endA->result + endB->result, 1);
        EXPECT_EQ(endA->exp, endA->result == 1 ? 10 : 0);
    }
    // Each player keeps its own list of turns, so equal lists show that both saw the same moves in
    // the same order.
    EXPECT_EQ(a.table->turns, b.table->turns);
}

TEST_F(GameFlowTest, RejectsEachFaultyMoveWithItsReasonAndChangesNothing) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    auto [mover, other] = ByTurn(a, b);
    const Board& board = mover->table->board;
    // Row 2 is the middle row, which holds the start word.
    const std::u16string startWord(board[2].begin(), board[2].end());
    // A dictionary word that cannot be traced through a letter put above the start word.
    std::u16string untraceable;
    // The search keeps the first word that fits. It works on a copy of the board with а at row 1,
    // column 0, the same cell and letter as the last case below, so that case fails for its path
    // and not for its placement or its spelling.
    ForEachLine(SharedDictionary().MainListText(), [&](std::u16string_view word) {
        Board placed = board;
        placed[1][0] = u'а';
        if (untraceable.empty() && word.size() >= 3 && word != startWord && !HasPathThrough(placed, 1, 0, word))
            untraceable = word;
    });
    struct Case {
        const char* name;
        PlayerMoveRequest move;
        uint8_t reason;
    };
    const int32_t table = mover->table->tableID;
    // Each move starts with row, column, letter and word. Reason 2 is a bad placement, 1 a word
    // already used, 0 a word not in the list, 3 a word with no path. Placement is judged before
    // the word, so аааа never matters in the first four rows. The letter in the fourth row is a
    // Latin a, which looks just like the Cyrillic one. Cell 0, 0 has no neighbour because row 1 is
    // still empty.
    const std::vector<Case> cases = {
        {"row off the board", {5, 0, u'а', u"аааа", 0, 0, table}, 2},
        {"occupied cell", {2, 0, u'а', u"аааа", 0, 0, table}, 2},
        {"no letter beside the cell", {0, 0, u'а', u"аааа", 0, 0, table}, 2},
        {"not a Cyrillic letter", {1, 0, u'a', u"аааа", 0, 0, table}, 2},
        {"the start word again", {1, 0, u'а', startWord, 0, 0, table}, 1},
        {"not in the word list", {1, 0, u'а', u"ааааа", 0, 0, table}, 0},
        {"no path through the new letter", {1, 0, u'а', untraceable, 0, 0, table}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mover->client->Send(c.move);
        const auto rejected = mover->client->WaitFor<CheckWordMessage>();
        ASSERT_TRUE(rejected.has_value());
        EXPECT_EQ(rejected->reason, c.reason);
    }
    // A rejection concerns the sender alone: the opponent must not see a move for any of the cases
    // above.
    EXPECT_FALSE(other->client->Receives<PlayerMoveMessage>(200ms));
    // Out of turn and for another table: dropped without an answer.
    other->client->Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, table});
    // Row and column -1, a blank letter and the word "..." make a skip, which needs no cell or
    // word to be valid. So only the wrong seat or the wrong table number can explain the silence.
    mover->client->Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, table + 1});
    EXPECT_FALSE(mover->client->Receives<PlayerMoveMessage>(300ms));
    // The mover may still play within the same clock.
    PlayOnce(*mover, other);
}

// A result is told from the receiver's side: 0 lost, 1 won. The finished table has to stay known
// for a while, since the repeated surrender is answered from it.
TEST_F(GameFlowTest, SurrenderLosesForTheSenderAndWinsForTheOpponent) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    a->Send(UserFoldRequest{0, 0, a.table->tableID});
    EXPECT_EQ(a->WaitFor<EndGameMessage>()->result, 0);
    const auto won = b->WaitFor<EndGameMessage>();
    ASSERT_TRUE(won.has_value());
    EXPECT_EQ(won->result, 1);
    EXPECT_EQ(won->exp, 10);
    // A second surrender (the app sends one when it leaves the board) gets the result again.
    a->Send(UserFoldRequest{0, 0, a.table->tableID});
    EXPECT_EQ(a->WaitFor<EndGameMessage>()->result, 0);
    // The loser left: the winner hears that there will be no rematch.
    EXPECT_TRUE(b->Receives<NoRepeatGameMessage>(2s));
}

TEST_F(GameFlowTest, SixSkipsInARowEndTheGameByScore) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    auto [first, second] = ByTurn(a, b);
    // Without this word both scores would be 0 and the six skips would end in a draw, which shows
    // no order between the seats.
    PlayOnce(*first, second);  // a word: the first player leads
    std::swap(first, second);
    // After the word the roles are swapped, so first is the trailing player. Six more swaps, an
    // even number, bring the same roles back: first still trails and second still leads when the
    // results are read.
    for (int skip = 0; skip < 6; ++skip) {
        PlayOnce(*first, second, /*skip=*/true);
        std::swap(first, second);
    }
    const auto leader = second->client->WaitFor<EndGameMessage>();  // second: the one who played the word
    const auto trailer = first->client->WaitFor<EndGameMessage>();
    ASSERT_TRUE(leader && trailer);
    EXPECT_EQ(leader->result, 1);
    EXPECT_EQ(trailer->result, 0);
}

TEST_F(GameFlowTest, RematchAcceptedByBothStartsANewTableWithTheOtherSeatFirst) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    // Remembered now, because the check at the end compares the new game with who opened this one,
    // not with who won it.
    const bool aMovedFirst = a.table->isMyMove;
    const int32_t oldTable = a.table->tableID;
    a->Send(UserFoldRequest{0, 0, oldTable});
    ASSERT_TRUE(a->WaitFor<EndGameMessage>() && b->WaitFor<EndGameMessage>());
    // Value 5 asks for a rematch and 4, used in the next test, declines it. One request alone must
    // not start a game, so the wait below has to run out before b answers.
    a->Send(UserWantRevengeRequest{5});
    EXPECT_FALSE(a->Receives<FindGameMessage>(200ms));
    b->Send(UserWantRevengeRequest{5});
    const auto newA = a->WaitFor<FindGameMessage>();
    const auto newB = b->WaitFor<FindGameMessage>();
    ASSERT_TRUE(newA && newB);
    EXPECT_GT(newA->tableID, oldTable);
    EXPECT_EQ(newA->tableID, newB->tableID);
    // A cheyHod of 0 means that the receiver is to move. If a opened the old game, its value must
    // now differ from 0; if b did, it must be 0.
    EXPECT_EQ(newA->cheyHod == 0, !aMovedFirst);
}

// The surrender is only a quick way to a finished table. What counts is that a, already waiting
// for the rematch, is told of b's refusal and not left hanging.
TEST_F(GameFlowTest, RematchDeclinedTellsTheOtherSeat) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    a->Send(UserFoldRequest{0, 0, a.table->tableID});
    ASSERT_TRUE(a->WaitFor<EndGameMessage>() && b->WaitFor<EndGameMessage>());
    a->Send(UserWantRevengeRequest{5});
    b->Send(UserWantRevengeRequest{4});
    EXPECT_TRUE(a->Receives<NoRepeatGameMessage>(2s));
    // Asking once the other seat is gone: no rematch.
    b->Send(UserWantRevengeRequest{5});
    EXPECT_TRUE(b->Receives<NoRepeatGameMessage>(2s));
}

TEST_F(GameFlowTest, RejoinsARunningTableAfterTheConnectionWasLost) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    auto [first, second] = ByTurn(a, b);
    const PlannedMove played = PlayOnce(*first, second);
    // The account number and token are taken before the connection goes, because the new
    // connection signs in with them. The local table of the first player outlives the connection
    // and still supplies the table number.
    const int32_t id = first->client->AccountId();
    const std::u16string token = first->client->TokenHex();
    first->client->Disconnect();
    // The other side plays on while the first is away.
    PlayOnce(*second, nullptr);

    auto back = Connect();
    ASSERT_TRUE(back->SignIn(id, token));
    back->Send(TableReconnectRequest{id, first->table->tableID});
    const auto full = back->WaitFor<FullTableInfoMessage>();
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->cheyHod, 0);  // the second player moved: it is the rejoiner's move
    // One word from each player, in the order played: the second one was played while the first
    // player was away. In the letters below, a cell's index is row times 5 plus column, so row 1,
    // column 2 is index 7.
    ASSERT_EQ(full->words.size(), 2u);
    EXPECT_EQ(full->words[0], played.word);
    EXPECT_EQ(full->words[1], second->table->turns.back());
    // The rejoin message reads the board from the top row down.
    EXPECT_EQ(full->letters[static_cast<std::size_t>(played.row * boardSide + played.column)], played.c);
    // The elapsed time depends on how fast the test runs, so it is only held between bounds.
    back->Send(GetMoveTimeRequest{first->table->tableID});
    const auto clock = back->WaitFor<GetMoveTimeMessage>();
    ASSERT_TRUE(clock.has_value());
    EXPECT_GE(clock->elapsedMs, 0);
    EXPECT_LT(clock->elapsedMs, 116000);
    // The rejoined session plays on.
    back->Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, first->table->tableID});
    // Both sides must hear this skip. That shows the new connection has really taken over the seat
    // and did not just receive a picture of the table.
    EXPECT_TRUE(back->Receives<PlayerMoveMessage>(2s));
    EXPECT_TRUE(second->client->Receives<PlayerMoveMessage>(2s));
}

TEST_F(GameFlowTest, RejoinOfAFinishedOrUnknownTableGivesItsResult) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    a->Send(UserFoldRequest{0, 0, a.table->tableID});
    ASSERT_TRUE(a->WaitFor<EndGameMessage>() && b->WaitFor<EndGameMessage>());
    // Takes in whatever still arrives from the end of the game, so that the answers checked below
    // belong to the rejoin requests.
    b->Collect(200ms);
    b->Send(TableReconnectRequest{b->AccountId(), b.table->tableID});
    EXPECT_EQ(b->WaitFor<EndGameMessage>()->result, 1);
    EXPECT_EQ(b->WaitFor<DeleteTableMessage>()->tableID, b.table->tableID);
    b->Send(TableReconnectRequest{b->AccountId(), 999999});
    // A table the server does not know is answered like a draw, with -1, and then deleted under
    // the number that was asked for. A finished one gives the asker's real result first.
    EXPECT_EQ(b->WaitFor<EndGameMessage>()->result, -1);
    EXPECT_EQ(b->WaitFor<DeleteTableMessage>()->tableID, 999999);
    // Another account's number: dropped.
    b->Send(TableReconnectRequest{a->AccountId(), b.table->tableID});
    EXPECT_TRUE(b->Collect(300ms).empty());
}

// The new search counts as a surrender, so b wins at once. The search itself is then withdrawn,
// and the wait at the end makes sure that it does not still produce a game.
TEST_F(GameFlowTest, AskingForAGameFromARunningTableGivesItUp) {
    Player a = NewPlayer();
    Player b = NewPlayer();
    SeatTogether(a, b);
    a->Send(FindGameRequest{5, 2});
    EXPECT_EQ(b->WaitFor<EndGameMessage>()->result, 1);
    // The withdrawn search: nothing more happens for a.
    a->Send(DeleteRequestRequest{a->AccountId()});
    EXPECT_FALSE(a->Receives<FindGameMessage>(500ms));
}

class ComputerPlayerTest : public LoopbackServerTest {
protected:
    // With 0.2 seconds a lone player gets a computer opponent almost at once, so the tests can
    // wait for the start with a plain timeout.
    ComputerPlayerTest() : LoopbackServerTest({{"bot_after_seconds", "0.2"}}) {}
};

TEST_F(ComputerPlayerTest, PlaysAWholeGameAgainstALonePlayer) {
    Player player = NewPlayer();
    player->Send(FindGameRequest{5, 1});
    const auto start = player->WaitFor<FindGameMessage>(5s);
    ASSERT_TRUE(start.has_value());
    // A negative opponent number marks a computer player.
    EXPECT_LT(start->opponentID, 0);
    EXPECT_EQ(start->like, 1);
    EXPECT_FALSE(start->opponentName.empty());
    // No second client is seated here, so the local table is built by hand from the start message.
    // The loop depends on it to know whose turn it is.
    player.table.emplace(*start);
    std::optional<EndGameMessage> end;
    int botMoves = 0;
    for (int turn = 0; turn < 80 && !end; ++turn) {
        if (player.table->isMyMove) {
            PlayOnce(player, nullptr);
        } else if (const auto move = player->WaitFor<PlayerMoveMessage>(5s)) {
            // From the receiver's side, mover 1 is the opponent. The move must then be applied to
            // the local table, or isMyMove would stay false and the player would never move.
            EXPECT_EQ(move->mover, 1);
            player.table->Apply(*move);
            ++botMoves;
        }
        end = player->WaitFor<EndGameMessage>(20ms);
    }
    // The loop can stop at its turn limit or just before the result arrives, so the end gets one
    // longer wait.
    if (!end) end = player->WaitFor<EndGameMessage>(5s);
    ASSERT_TRUE(end.has_value());
    EXPECT_GT(botMoves, 0);
    // The computer player accepts a rematch.
    player->Send(UserWantRevengeRequest{5});
    const auto again = player->WaitFor<FindGameMessage>(6s);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->opponentID, start->opponentID);
}

TEST_F(ComputerPlayerTest, AnAppRelayedMoveOnlyMakesTheComputerPlayNow) {
    Player player = NewPlayer();
    player->Send(FindGameRequest{5, 2});
    const auto start = player->WaitFor<FindGameMessage>(5s);
    ASSERT_TRUE(start.has_value());
    player.table.emplace(*start);
    // Whoever opens the game, the computer is to move after this line. The player skips only if
    // the turn is theirs.
    if (player.table->isMyMove) PlayOnce(player, nullptr, /*skip=*/true);
    const auto botMove = player->WaitFor<PlayerMoveMessage>(5s);
    ASSERT_TRUE(botMove.has_value());
    player.table->Apply(*botMove);
    PlayOnce(player, nullptr, true);
    // A relayed "computer" move with made-up content: the server plays its own, exactly one.
    player->Send(PlayerMoveRequest{1, 0, u'я', u"яяя", 1, 1, start->tableID});
    // The player's skip has just passed the turn to the computer, so one move is due. The made-up
    // word must not come back as that move, and a second move would mean that the relayed request
    // had been played as well.
    const auto own = player->WaitFor<PlayerMoveMessage>(5s);
    ASSERT_TRUE(own.has_value());
    EXPECT_NE(own->word, u"яяя");
    EXPECT_FALSE(player->Receives<PlayerMoveMessage>(300ms));
}

}  // namespace
}  // namespace LettrixServer
