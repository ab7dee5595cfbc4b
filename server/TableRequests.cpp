// Requests about games: asking for one, moves, surrender, rematch, rejoining, the move clock.
#include "server/GameServer.h"

#include "server/ServerLog.h"

#include "engine/Utf.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

constexpr int64_t moveClockCapMs = 116000;

}  // namespace

asio::awaitable<void> GameServer::On(SessionPtr session, const FindGameRequest& request) {
    if (request.tableSize != 5) LogInfo("session {}: table size {} treated as 5", session->Id(), request.tableSize);
    if (!session->IsSignedIn() || (request.tableType != 1 && request.tableType != 2)) {
        session->Send(TableNotFoundMessage{});
        co_return;
    }
    const int32_t accountId = session->AccountId();
    session->isOnGameScreen = false;
    LeaveTableFor(accountId);
    Enqueue(accountId, request.tableType);
    MatchQueue(request.tableType);
}

asio::awaitable<void> GameServer::On(SessionPtr session, const DeleteRequestRequest& request) {
    if (request.userID != session->AccountId()) {
        LogInfo("session {}: search withdrawal names account {} (signed in as {})", session->Id(), request.userID,
                session->AccountId());
    }
    RemoveFromQueue(session->AccountId());
    co_return;
}

asio::awaitable<void> GameServer::On(SessionPtr session, const PlayerMoveRequest& request) {
    const int32_t accountId = session->AccountId();
    LiveTable* table = TableOf(accountId);
    if (!table || table->id != request.tableID || !table->IsRunning()) {
        // A finished table of this player: its result once more (the app may have missed it).
        if (const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId)) {
            if (session->IsOpen()) SendEndGame(session, *result);
            co_return;
        }
        if (!table || table->id != request.tableID) session->CountRefused("move for a table not the sender's");
        co_return;
    }
    const int seat = table->SeatOf(accountId);
    if (table->seats[static_cast<std::size_t>(seat)].Bound() != session) {
        LogInfo("table {}: move from a session of account {} that has not rejoined; dropped", table->id, accountId);
        co_return;
    }
    const int toMove = table->game.SeatToMove();
    if (request.cheyHod == 1) {
        // The app's own computation for the computer player only says "play now".
        if (table->seats[static_cast<std::size_t>(toMove)].IsBot()) table->botDueAt = std::min(table->botDueAt, Now());
        co_return;
    }
    if (toMove != seat) {
        LogInfo("table {}: move by account {} out of turn; dropped", table->id, accountId);
        co_return;
    }
    if (table->isSaving) {
        LogInfo("table {}: move by account {} while the last one is being stored; dropped", table->id, accountId);
        co_return;
    }
    const bool isSkip = request.word == skipMarker;
    if (!isSkip) {
        const MoveVerdict verdict =
            table->game.Check(dictionary_.MainWords(), request.row, request.column, request.c, request.word);
        if (verdict != MoveVerdict::Accepted) {
            session->Send(CheckWordMessage{static_cast<uint8_t>(verdict)});
            co_return;
        }
    }
    GameTable next = table->game;
    const AppliedMove move =
        isSkip ? next.PlaySkip(false) : next.PlayWord(request.row, request.column, request.c, request.word);
    if (!config_.checkpointBeforeEcho) {
        PlayMove(*table, std::move(next), move, seat);
        co_return;
    }
    // Strict mode: the echo waits for the commit of this move's checkpoint, and the session's
    // next request waits with it.
    table->isSaving = true;
    co_await SaveThenAnnounce(table->id, std::move(next), move, seat);
}

asio::awaitable<void> GameServer::On(SessionPtr session, const UserFoldRequest& request) {
    const int32_t accountId = session->AccountId();
    session->isOnGameScreen = false;
    LiveTable* table = TableOf(accountId);
    if (table && table->id == request.tableID && table->IsRunning()) {
        const int seat = table->SeatOf(accountId);
        table->seats[static_cast<std::size_t>(seat)].session = session;
        LogInfo("table {}: account {} surrenders", table->id, accountId);
        EndGame(*table, table->game.EndByLoss(seat, EndReason::Surrender));
        co_return;
    }
    if (table && table->id == request.tableID && table->game.IsFinished())
        LeaveFinishedTable(*table, table->SeatOf(accountId));
    if (const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId)) {
        if (session->IsOpen()) SendEndGame(session, *result);
        co_return;
    }
    LogInfo("session {}: surrender for table {} where account {} does not sit; dropped", session->Id(), request.tableID,
            accountId);
}

asio::awaitable<void> GameServer::On(SessionPtr session, const UserWantRevengeRequest& request) {
    if (request.answer != 4 && request.answer != 5) {
        session->CountRefused("rematch answer that is neither 4 nor 5");
        co_return;
    }
    const int32_t accountId = session->AccountId();
    LiveTable* table = TableOf(accountId);
    const bool isInWindow = table && table->game.IsFinished();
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
    mine.session = session;
    const Seat& other = table->seats[static_cast<std::size_t>(1 - seat)];
    if (other.IsBot()) {
        // The computer player always accepts, after a moment.
        const int32_t tableId = table->id;
        const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 3000)(random_));
        asio::co_spawn(
            network_,
            [this, tableId, delay]() -> asio::awaitable<void> {
                asio::steady_timer wait(network_, delay);
                co_await wait.async_wait(asio::use_awaitable);
                LiveTable* table = FindTable(tableId);
                if (!table || !table->game.IsFinished()) co_return;
                for (const Seat& seat : table->seats) {
                    if (!seat.IsBot() && seat.rematch != RematchState::Asked) co_return;
                }
                Rematch(tableId);
            },
            asio::detached);
        co_return;
    }
    if (other.rematch == RematchState::Asked) Rematch(table->id);
}

asio::awaitable<void> GameServer::On(SessionPtr session, const TableReconnectRequest& request) {
    const int32_t accountId = session->AccountId();
    if (request.userID != accountId) {
        session->CountRefused("table rejoin for another account");
        co_return;
    }
    session->isOnGameScreen = true;
    if (LiveTable* table = FindTable(request.tableID); table && table->IsRunning()) {
        const int seat = table->SeatOf(accountId);
        if (seat >= 0) {
            table->seats[static_cast<std::size_t>(seat)].session = session;
            tableOfAccount_[accountId] = table->id;
            LogInfo("table {}: account {} rejoins", table->id, accountId);
            session->Send(FullTableInfo(*table, seat));
            co_return;
        }
    }
    const std::optional<int32_t> result = co_await FinishedResult(request.tableID, accountId);
    if (!session->IsOpen()) co_return;
    SendEndGame(session, result.value_or(-1));
    session->Send(DeleteTableMessage{request.tableID});
}

asio::awaitable<void> GameServer::On(SessionPtr session, const GetMoveTimeRequest& request) {
    int64_t elapsedMs = 0;
    if (const LiveTable* table = TableOf(session->AccountId());
        table && table->id == request.tableID && table->IsRunning()) {
        elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - table->moveStartedAt).count();
        elapsedMs = std::min(elapsedMs, moveClockCapMs);
    }
    session->Send(GetMoveTimeMessage{elapsedMs});
    co_return;
}

}  // namespace LettrixServer
