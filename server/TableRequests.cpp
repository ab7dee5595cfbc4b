// Requests about a table, on the table's shard: moves, surrender, rematch, rejoining, the move clock.
#include "server/Tables.h"

#include "server/Accounts.h"
#include "server/Matchmaking.h"
#include "server/ServerLog.h"
#include "server/Session.h"
#include "server/Social.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

// Ceiling on the time reported to the app. During the server's grace period after 116 s the real
// clock runs on, but On(GetMoveTimeRequest) still answers 116000.
constexpr int64_t moveClockCapMs = 116000;

}  // namespace

// Nothing touches the game until every check has passed: the right table, the bound session, the
// turn, no store in progress, and the word itself. A refused or dropped move leaves the position
// and the move clock as they were.
asio::awaitable<void> Tables::On(SessionPtr session, const PlayerMoveRequest& request) {
    const int32_t accountId = session->AccountId();
    LiveTable* table = TableOf(accountId);
    // The id is compared because an account maps to one table at a time, so a late request can
    // name an earlier one. IsRunning() is already false while a result is being stored.
    if (!table || table->id != request.tableID || !table->IsRunning()) {
        // A finished table of this player: its result once more (the app may have missed it).
        if (const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId)) {
            co_await SendEndGame(session, *result);
            co_return;
        }
        if (!table || table->id != request.tableID) session->CountRefused("move for a table not the sender's");
        co_return;
    }
    const int seat = table->SeatOf(accountId);
    // Knowing the account is not enough: a new connection must first bind itself to the seat
    // through TableReconnectRequest, or its moves are dropped here.
    if (table->seats[static_cast<std::size_t>(seat)].Bound() != session) {
        LogInfo("table {}: move from a session of account {} that has not rejoined; dropped", table->id, accountId);
        co_return;
    }
    const int toMove = table->game.SeatToMove();
    if (request.cheyHod == 1) {
        // The app's own computation for the computer player only says "play now".
        if (table->seats[static_cast<std::size_t>(toMove)].IsBot())
            table->botDueAt = std::min(table->botDueAt, ServerContext::Now());
        co_return;
    }
    if (toMove != seat) {
        LogInfo("table {}: move by account {} out of turn; dropped", table->id, accountId);
        co_return;
    }
    // While a move is being stored, table->game still holds the position before it, so the same
    // seat still passes the turn test above. Without this check a repeated request would be played
    // a second time from the old position.
    if (table->isSaving) {
        LogInfo("table {}: move by account {} while the last one is being stored; dropped", table->id, accountId);
        co_return;
    }
    const bool isSkip = request.word == skipMarker;
    if (!isSkip) {
        // The verdict's numeric value goes to the app as it is, so the values of MoveVerdict are
        // part of the protocol. After a refusal the player keeps the turn and may try another
        // word.
        const MoveVerdict verdict =
            table->game.Check(dictionary_.CheckList(), request.row, request.column, request.c, request.word);
        if (verdict != MoveVerdict::Accepted) {
            session->Send(CheckWordMessage{static_cast<uint8_t>(verdict)});
            co_return;
        }
    }
    if (!config_.checkpointBeforeEcho) {
        // Echoed before its checkpoint: played on the table itself, without a copy of the game.
        const AppliedMove move = isSkip ? table->game.PlaySkip(false)
                                        : table->game.PlayWord(request.row, request.column, request.c, request.word);
        Announce(*table, move, seat);
        co_return;
    }
    // The move is played on a copy, so the live game keeps the old position until the commit. If
    // the write fails, the copy is simply discarded and nothing has to be undone.
    GameTable next = table->game;
    const AppliedMove move =
        isSkip ? next.PlaySkip(false) : next.PlayWord(request.row, request.column, request.c, request.word);
    // Strict mode: the echo waits for the commit of this move's checkpoint, and the session's
    // next request waits with it.
    table->isSaving = true;
    co_await SaveThenAnnounce(table->id, std::move(next), move, seat);
}

// A surrender is accepted in or out of turn. If the game is already over, the stored result is
// sent again, so a repeated request still gets its answer.
asio::awaitable<void> Tables::On(SessionPtr session, const UserFoldRequest& request) {
    const int32_t accountId = session->AccountId();
    session->SetOnGameScreen(false);
    LiveTable* table = TableOf(accountId);
    if (table && table->id == request.tableID && table->IsRunning()) {
        const int seat = table->SeatOf(accountId);
        // Binds the seat to the surrendering session, even one that has not rejoined, because
        // StoreEnding sends the result to whichever session is bound.
        table->seats[static_cast<std::size_t>(seat)].session = session;
        LogInfo("table {}: account {} surrenders", table->id, accountId);
        EndGame(*table, table->game.EndByLoss(seat, EndReason::Surrender));
        co_return;
    }
    // Surrendering a finished table counts as leaving it and gives up the rematch. This may close
    // the table, so the pointer must not be used afterwards; FinishedResult looks the table up by
    // id and falls back to the store.
    if (table && table->id == request.tableID && table->game.IsFinished())
        LeaveFinishedTable(*table, table->SeatOf(accountId));
    if (const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId)) {
        co_await SendEndGame(session, *result);
        co_return;
    }
    LogInfo("session {}: surrender for table {} where account {} does not sit; dropped", session->Id(), request.tableID,
            accountId);
}

// Answer 5 asks for a rematch and 4 declines it. The game starts again only when both seats have
// agreed, a computer player counting as agreed.
asio::awaitable<void> Tables::On(SessionPtr session, const UserWantRevengeRequest& request) {
    if (request.answer != 4 && request.answer != 5) {
        session->CountRefused("rematch answer that is neither 4 nor 5");
        co_return;
    }
    const int32_t accountId = session->AccountId();
    LiveTable* table = TableOf(accountId);
    // The window opens when StoreEnding marks the game finished, not when the last move is played.
    // Until then a 5 is answered with NoRepeatGameMessage.
    const bool isInWindow = table && table->game.IsFinished();
    // The -1 is never used as an index, because the test below stops at !isInWindow.
    const int seat = isInWindow ? table->SeatOf(accountId) : -1;
    if (!isInWindow || table->seats[static_cast<std::size_t>(seat)].rematch == RematchState::Gone) {
        if (request.answer == 5) session->Send(NoRepeatGameMessage{});
        co_return;
    }
    if (request.answer == 4) {
        LeaveFinishedTable(*table, seat);
        co_return;
    }
    Seat& mine = table->seats[static_cast<std::size_t>(seat)];
    mine.rematch = RematchState::Asked;
    // Rematch needs a bound session for each human seat, so the asking session takes the seat
    // here.
    mine.session = session;
    const Seat& other = table->seats[static_cast<std::size_t>(1 - seat)];
    if (other.IsBot()) {
        // The computer player always accepts, after a moment.
        const int32_t tableId = table->id;
        const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 3000)(random_));
        // Only the table's id is carried across the wait, since the table may be closed or
        // replaced in those one to three seconds. Everything is looked up and tested again
        // afterwards.
        asio::co_spawn(
            shard_.Io(),
            [this, tableId, delay]() -> asio::awaitable<void> {
                asio::steady_timer wait(shard_.Io(), delay);
                co_await wait.async_wait(asio::use_awaitable);
                LiveTable* table = FindTable(tableId);
                if (!table || !table->game.IsFinished()) co_return;
                // The player may have answered 4 during the wait, so the wish must still stand.
                for (const Seat& seat : table->seats) {
                    if (!seat.IsBot() && seat.rematch != RematchState::Asked) co_return;
                }
                Rematch(tableId);
            },
            asio::detached);
        co_return;
    }
    // The first player to ask is only recorded; the second one to ask starts the rematch. Rematch
    // closes this table, so nothing may use it after the call.
    if (other.rematch == RematchState::Asked) Rematch(table->id);
}

// Everything is told from the receiving seat's side, so the two players get mirrored scores. The
// card is used only for a human opponent; a computer player's details come from its seat.
FullTableInfoMessage Tables::FullTableInfo(const LiveTable& table, int seat, const OpponentCard& card) const {
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    FullTableInfoMessage message;
    message.scores = table.game.Score(seat);
    message.opponentScores = table.game.Score(1 - seat);
    if (other.IsBot()) {
        const BotProfile bot = other.bot.value_or(BotProfile{u"?", 0, 0});
        message.opponentName = bot.name;
        message.opponentExp = bot.exp;
        message.opponentLikes = bot.likes;
    } else {
        message.opponentName = card.name;
        message.opponentExp = card.exp;
        message.opponentLikes = card.likes;
        message.like = card.isLiked ? 1 : 0;
    }
    // The rejoin message reads the board from the top row down, unlike the start message.
    for (const auto& row : table.game.Letters()) {
        for (const char16_t c : row) message.letters.push_back(c);
    }
    const BonusGrid& bonuses = table.game.Bonuses();
    for (int r = 0; r < boardSide; ++r) {
        for (int x = 0; x < boardSide; ++x) {
            const int8_t kind = bonuses[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            // Only bonuses on empty cells are sent; one already covered by a letter is left out.
            if (kind != noBonus &&
                table.game.Letters()[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == emptyCell) {
                message.bonuses.push_back({r, x, kind});
            }
        }
    }
    // 0 means the receiver is to move and 1 the opponent, the same sense as the first field of
    // PlayerMoveMessage in Broadcast.
    message.cheyHod = table.game.SeatToMove() == seat ? 0 : 1;
    message.words = table.game.Turns();
    return message;
}

// A running table is bound to the new session and sent whole. Anything else gets the result
// followed by DeleteTableMessage, so the app is not left waiting on a table that is over.
asio::awaitable<void> Tables::On(SessionPtr session, const TableReconnectRequest& request) {
    const int32_t accountId = session->AccountId();
    if (request.userID != accountId) {
        session->CountRefused("table rejoin for another account");
        co_return;
    }
    session->SetOnGameScreen(true);
    // The table is found by its id and membership tested by seat, not through TableOf, so a player
    // whose account entry is missing can still return; the entry is written again below.
    if (LiveTable* table = FindTable(request.tableID); table && table->IsRunning() && table->SeatOf(accountId) >= 0) {
        // The opponent's card is the hub's.
        const int32_t opponentId = table->seats[static_cast<std::size_t>(1 - table->SeatOf(accountId))].accountId;
        const OpponentCard card = co_await context_.Hub().Call([this, accountId, opponentId] {
            OpponentCard found;
            // Computer players have negative ids, so for them the card stays empty and
            // FullTableInfo uses the seat's profile.
            if (const Account* opponent = opponentId > 0 ? context_.accounts->Find(opponentId) : nullptr) {
                found = {opponent->name, opponent->exp, opponent->likes,
                         context_.social->HasLiked(accountId, opponentId)};
            }
            return found;
        });
        // The coroutine was suspended during the hub call. The table may have ended or closed and
        // the session may have closed or changed account, so all of it is tested again before
        // binding.
        table = FindTable(request.tableID);
        if (table && table->IsRunning() && session->IsOpen() && session->AccountId() == accountId) {
            const int seat = table->SeatOf(accountId);
            // From here on the player's moves are accepted and the seat no longer counts as away
            // in Tick.
            table->seats[static_cast<std::size_t>(seat)].session = session;
            tableOfAccount_[accountId] = table->id;
            context_.Hub().Post(
                [matchmaking = context_.matchmaking, accountId, seating = Seating{table->id, opponentId, true}] {
                    matchmaking->Seated(accountId, seating);
                });
            LogInfo("table {}: account {} rejoins", table->id, accountId);
            session->Send(FullTableInfo(*table, seat, card));
            co_return;
        }
    }
    const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId);
    if (!session->IsOpen()) co_return;
    // An unknown table is reported as -1, the result for which StoreEnding changes no experience.
    co_await SendEndGame(session, result.value_or(-1));
    session->Send(DeleteTableMessage{request.tableID});
}

// Always answers: 0 when the table is not the sender's or is not running, otherwise the time since
// the current move started.
asio::awaitable<void> Tables::On(SessionPtr session, const GetMoveTimeRequest& request) {
    int64_t elapsedMs = 0;
    if (const LiveTable* table = TableOf(session->AccountId());
        table && table->id == request.tableID && table->IsRunning()) {
        elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(ServerContext::Now() - table->moveStartedAt).count();
        elapsedMs = std::min(elapsedMs, moveClockCapMs);
    }
    session->Send(GetMoveTimeMessage{elapsedMs});
    co_return;
}

}  // namespace LettrixServer
