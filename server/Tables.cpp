// The tables of one shard: installing and restoring them, echoing moves, the end test, computer
// moves, the end of a game, rematches, closing, and the clocks.
#include "server/Tables.h"

#include "server/Accounts.h"
#include "server/ComputerPlayers.h"
#include "server/Matchmaking.h"
#include "server/ServerLog.h"
#include "server/Session.h"

#include "engine/Utf.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

// Experience won or lost per game: with 40 points, a win leads to 50 and a loss to 30.
constexpr int32_t experienceStep = 10;

}  // namespace

Tables::Tables(ServerContext& context, Shard& shard)
    : context_(context),
      shard_(shard),
      config_(context.config),
      dictionary_(context.dictionary),
      store_(context.store),
      metrics_(context.metrics.Shard(shard.Index())),
      random_(std::random_device{}()) {}

// The pointer stays good while other tables come and go, but not past CloseTable for this one.
// Code that waits on anything must keep the id and call this again.
LiveTable* Tables::FindTable(int32_t tableId) {
    const auto found = tables_.find(tableId);
    return found == tables_.end() ? nullptr : found->second.get();
}

// Null both for an account without an entry and for an entry whose table is gone.
LiveTable* Tables::TableOf(int32_t accountId) {
    const auto found = tableOfAccount_.find(accountId);
    return found == tableOfAccount_.end() ? nullptr : FindTable(found->second);
}

// Registers the table in every index and sets the computer's due time, but stores and sends
// nothing. Install and Restore share it.
void Tables::Place(std::unique_ptr<LiveTable> table) {
    for (const Seat& seat : table->seats) {
        if (!seat.IsBot()) tableOfAccount_[seat.accountId] = table->id;
    }
    // Taken before the move below: the table itself stays where it is on the heap, only its
    // ownership passes to tables_.
    LiveTable& placed = *table;
    if (placed.HasBot()) botTables_.insert(placed.id);
    tables_.emplace(placed.id, std::move(table));
    ScheduleBot(placed);
}

// The table is in place and handed over for a checkpoint before the players hear of it, so a move
// sent in reply to the start message finds its table. A seat without a start message is skipped.
void Tables::Install(std::unique_ptr<LiveTable> table, std::array<std::optional<FindGameMessage>, 2> starts) {
    LiveTable& placed = *table;
    Place(std::move(table));
    Checkpoint(placed);
    for (std::size_t seat = 0; seat < 2; ++seat) {
        if (!starts[seat]) continue;
        if (const SessionPtr session = placed.seats[seat].Bound()) session->Send(*starts[seat]);
    }
}

// Returns false, with nothing installed, when the stored state cannot be decoded.
bool Tables::Restore(const TableCheckpoint& checkpoint) {
    auto game = GameTable::Decode(checkpoint.state);
    if (!game) return false;
    const SteadyTime now = ServerContext::Now();
    auto table = std::make_unique<LiveTable>();
    table->id = checkpoint.id;
    table->game = std::move(*game);
    // The move clock starts afresh, so the player to move is not charged for the time the server
    // was down.
    table->moveStartedAt = now;
    table->startedAtUnix = ServerContext::UnixNow();
    const std::array<int32_t, 2> players{checkpoint.player0, checkpoint.player1};
    for (std::size_t seat = 0; seat < 2; ++seat) {
        table->seats[seat].accountId = players[seat];
        // No session is bound after a restore. The away time starts now, which gives each player
        // the full abandonSeconds to rejoin.
        table->seats[seat].unboundSince = now;
        if (players[seat] < 0) table->seats[seat].bot = context_.computerPlayers->FaceOf(players[seat]);
    }
    Place(std::move(table));
    return true;
}

// The game is a separate argument so that SaveThenAnnounce can store a position that is not yet
// the table's own.
TableCheckpoint Tables::CheckpointOf(const LiveTable& table, const GameTable& game) {
    return {table.id, game.GameType(), table.seats[0].accountId, table.seats[1].accountId, game.Encode()};
}

// Does not wait for the write. Where a move must be durable before it is echoed, SaveThenAnnounce
// awaits SaveCheckpoint instead.
void Tables::Checkpoint(const LiveTable& table) {
    store_.Checkpoint(CheckpointOf(table, table.game));
}

void Tables::Broadcast(LiveTable& table, const AppliedMove& move, int moverSeat) {
    // The mover's copy first: the app shows nothing of its own move until it arrives.
    for (const int seat : {moverSeat, 1 - moverSeat}) {
        const Seat& s = table.seats[static_cast<std::size_t>(seat)];
        if (s.IsBot()) continue;
        if (const SessionPtr session = s.Bound()) {
            // The first field is relative to the receiver: 0 for the player who moved, 1 for the
            // opponent.
            session->Send(PlayerMoveMessage{seat == moverSeat ? 0 : 1, move.r, move.x, move.word, move.c,
                                            move.moverScore, move.bonusKind});
        }
    }
}

// Takes moves that no request is waiting on: the computer's and the skip after a timeout. `next`
// already contains the move, and `move` only describes it for the echo.
void Tables::PlayMove(LiveTable& table, GameTable next, const AppliedMove& move, int moverSeat) {
    if (!config_.checkpointBeforeEcho) {
        table.game = std::move(next);
        Announce(table, move, moverSeat);
        return;
    }
    // Set here and not left to the coroutine, which may start later; until then a request or a
    // tick could otherwise act on the old position.
    table.isSaving = true;
    asio::co_spawn(shard_.Io(), SaveThenAnnounce(table.id, std::move(next), move, moverSeat), asio::detached);
}

// Expects table.game to contain the move already. AfterMove comes last because it may end the
// game, and the players should see the final move before the result.
void Tables::Announce(LiveTable& table, const AppliedMove& move, int moverSeat) {
    table.moveStartedAt = ServerContext::Now();
    Checkpoint(table);
    Broadcast(table, move, moverSeat);
    AfterMove(table);
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// table is held by id and looked up again after the write, as it may have been closed meanwhile.
asio::awaitable<void> Tables::SaveThenAnnounce(int32_t tableId, GameTable next, AppliedMove move, int moverSeat) {
    LiveTable* table = FindTable(tableId);
    if (!table) co_return;
    table->isSaving = true;
    TableCheckpoint checkpoint = CheckpointOf(*table, next);
    const bool isWritten = co_await store_.SaveCheckpoint(std::move(checkpoint));
    table = FindTable(tableId);
    if (!table) co_return;
    // Cleared before any of the returns below, since a table left marked as saving would refuse
    // further moves and be passed over by Tick.
    table->isSaving = false;
    // Ended meanwhile (a surrender, abandonment): the result stands without the move.
    if (!table->IsRunning()) co_return;
    if (!isWritten) {
        // Not taken, as any move the server could not take: no echo, the clock runs on, and the
        // table as it stands stays due for a checkpoint.
        if (!table->hasFailedWrite) LogWarning("table {}: a move could not be stored; it is not taken", tableId);
        // The flag limits the warning to one per run of failures; the next successful write logs
        // the recovery and clears it.
        table->hasFailedWrite = true;
        Checkpoint(*table);
        ScheduleBot(*table);  // a computer player thinks again rather than at once
        co_return;
    }
    if (table->hasFailedWrite) LogInfo("table {}: moves are stored again", tableId);
    table->hasFailedWrite = false;
    // The live game advances only now that the move is stored. The clock starts after the commit,
    // so the time spent writing is not taken from the next player.
    table->game = std::move(next);
    table->moveStartedAt = ServerContext::Now();
    Broadcast(*table, move, moverSeat);
    AfterMove(*table);
}

// The ending that follows directly from the move is tested first, and the search for a possible
// word runs only if the game goes on.
void Tables::AfterMove(LiveTable& table) {
    metrics_.moves.Add();
    if (const std::optional<GameEnding> ending = table.game.EndAfterMove()) {
        EndGame(table, *ending);
        return;
    }
    StartEndTest(table);
    // Also right when StartEndTest has just ended the game: ScheduleBot sees that the table is not
    // running and clears the due time.
    ScheduleBot(table);
}

// Works to completion before it returns, so the caller can rely on the table's state afterwards.
// Words already used in this game do not count as possible moves.
void Tables::StartEndTest(LiveTable& table) {
    // "Can the side to move make any word?" stops at the first word it finds: a few
    // microseconds, less than handing the position to another thread and back; mostly the move
    // found after an earlier turn still answers it.
    if (AnyMoveExists(dictionary_.Tries().Forward(), table.game.Letters(), table.game.UsedWords(), table.knownMove))
        return;
    LogDebug("table {}: no word can be made; the game ends by score", table.id);
    EndGame(table, table.game.EndByScore(EndReason::Score));
}

void Tables::ScheduleBot(LiveTable& table) {
    const Seat& toMove = table.seats[static_cast<std::size_t>(table.game.SeatToMove())];
    if (!table.IsRunning() || !toMove.IsBot()) {
        // The largest time stands for "not due", as Tick compares now >= botDueAt.
        table.botDueAt = SteadyTime::max();
        return;
    }
    table.botDueAt = context_.computerPlayers->DueAt(ServerContext::Now(), random_);
}

// Thinking ends in a callback, and the table may change or vanish before it runs. isBotThinking
// keeps a second search from being started on the same table.
void Tables::PlayBotMove(int32_t tableId) {
    LiveTable* table = FindTable(tableId);
    if (!table || table->isBotThinking) return;
    table->isBotThinking = true;
    // Identifies the position being thought about. If the search began at move 12 and the table is
    // at 13 when the answer comes, the answer is dropped.
    const uint32_t moveNumber = table->game.MoveNumber();
    context_.computerPlayers->Think(shard_, table->game, random_,
                                    [this, tableId, moveNumber](std::optional<Turn> turn) {
                                        LiveTable* table = FindTable(tableId);
                                        if (!table) return;
                                        // Cleared before the test for a stale answer; otherwise a
                                        // dropped answer would keep the computer from ever
                                        // thinking again at this table.
                                        table->isBotThinking = false;
                                        const int seat = table->game.SeatToMove();
                                        if (!table->IsRunning() || table->game.MoveNumber() != moveNumber ||
                                            !table->seats[static_cast<std::size_t>(seat)].IsBot()) {
                                            return;
                                        }
                                        // Played on a copy, because PlayMove may have to store the
                                        // new position before the table takes it.
                                        GameTable next = table->game;
                                        const AppliedMove move = context_.computerPlayers->Play(next, turn, tableId);
                                        metrics_.computerMoves.Add();
                                        PlayMove(*table, std::move(next), move, seat);
                                    });
}

// Experience is read on the hub, so the session may close in the meantime and is checked before
// sending. An account that is not found is reported with 0.
asio::awaitable<void> Tables::SendEndGame(SessionPtr session, int32_t result) {
    const int32_t accountId = session->AccountId();
    const int32_t exp = co_await context_.Hub().Call([this, accountId] {
        const Account* account = context_.accounts->Find(accountId);
        return account ? account->exp : 0;
    });
    if (session->IsOpen()) session->Send(EndGameMessage{result, exp});
}

void Tables::EndGame(LiveTable& table, const GameEnding& ending) {
    // The first ending wins. isEnding is set before anything is awaited, so a surrender arriving
    // during a timeout or a second surrender has no effect.
    if (!table.IsRunning()) return;
    table.isEnding = true;
    table.botDueAt = SteadyTime::max();
    // The hub stops counting the seats as playing at once (invitations, friend flags).
    context_.Hub().Post([matchmaking = context_.matchmaking, id = table.id,
                         players = std::array<int32_t, 2>{table.seats[0].accountId, table.seats[1].accountId}] {
        matchmaking->Ending(id, players);
    });
    asio::co_spawn(shard_.Io(), StoreEnding(table.id, ending), asio::detached);
}

// Runs in three stages: the result goes to the store, the experience to the hub's accounts, and
// then the table is marked finished and the players are told. The table can vanish while either of
// the first two is awaited.
asio::awaitable<void> Tables::StoreEnding(int32_t tableId, GameEnding ending) {
    LiveTable* table = FindTable(tableId);
    if (!table) co_return;
    GameRecord record;
    record.id = tableId;
    record.gameType = table->game.GameType();
    record.player0 = table->seats[0].accountId;
    record.player1 = table->seats[1].accountId;
    record.score0 = table->game.Score(0);
    record.score1 = table->game.Score(1);
    // Only seat 0's result is kept; FinishedResult derives the other one from it.
    record.result0 = ending.results[0];
    record.reason = EndReasonName(ending.reason);
    record.startWord = Utf16ToUtf8(table->game.StartWord());
    for (const auto& turn : table->game.Turns()) record.turns += Utf16ToUtf8(turn) + "\n";
    record.startedAt = table->startedAtUnix;
    record.endedAt = ServerContext::UnixNow();
    std::array<int32_t, 2> deltas{0, 0};
    for (std::size_t seat = 0; seat < 2; ++seat) {
        // Results of 1 and 0 give +10 and -10, while -1 changes nothing. A computer player's delta
        // stays 0, so against one only the human's experience moves.
        if (table->seats[seat].IsBot() || ending.results[seat] == -1) continue;
        deltas[seat] = ending.results[seat] == 1 ? experienceStep : -experienceStep;
    }
    store_.ForgetCheckpoint(tableId);
    // The result and both experience changes are durable before anybody hears of them.
    StoreWorker::Work save = [record, deltas](Store& s) {
        s.SaveGame(record);
        if (deltas[0] != 0) s.AddExperience(record.player0, deltas[0]);
        if (deltas[1] != 0) s.AddExperience(record.player1, deltas[1]);
        s.DeleteCheckpoint(record.id);
    };
    const bool committed = co_await store_.Run(std::move(save));
    if (!committed) LogError("table {}: the result could not be stored", tableId);
    // Experience is the hub's: it takes the changes and gives back what each seat now has.
    const std::array<int32_t, 2> players{record.player0, record.player1};
    const std::array<int32_t, 2> exps = co_await context_.Hub().Call([this, players, deltas, committed] {
        std::array<int32_t, 2> now{0, 0};
        for (std::size_t seat = 0; seat < 2; ++seat) {
            // Computer players have ids below zero and no account, so their entry stays 0.
            Account* account = players[seat] > 0 ? context_.accounts->Find(players[seat]) : nullptr;
            if (!account) continue;
            // Changed only if the store committed, so memory does not run ahead of it. The value
            // stops at zero: 5 points and a loss give 0, not -5.
            if (committed) account->exp = std::max(0, account->exp + deltas[seat]);
            now[seat] = account->exp;
        }
        return now;
    });
    table = FindTable(tableId);
    if (!table) co_return;
    metrics_.gamesFinished.Add();
    // Cleared together with Finish and with no wait between them, so no other code on the shard
    // sees the table as running again.
    table->isEnding = false;
    table->game.Finish(ending);
    table->finishedAt = ServerContext::Now();
    LogDebug("table {}: ended ({}), {}:{}", tableId, record.reason, record.score0, record.score1);
    for (std::size_t seat = 0; seat < 2; ++seat) {
        Seat& s = table->seats[seat];
        if (s.IsBot()) continue;
        if (const SessionPtr session = s.Bound()) {
            session->Send(EndGameMessage{ending.results[seat], exps[seat]});
        } else {
            // A player who is not connected at the end is out of the rematch at once, so the
            // opponent is not left waiting.
            s.rematch = RematchState::Gone;
        }
    }
    // A separate pass, because whether seat 1 is gone is only known after the first loop. It also
    // puts each player's result ahead of the message that there is no rematch.
    for (std::size_t seat = 0; seat < 2; ++seat) {
        const Seat& s = table->seats[seat];
        const Seat& other = table->seats[1 - seat];
        if (!s.IsBot() && s.rematch != RematchState::Gone && other.rematch == RematchState::Gone) {
            if (const SessionPtr session = s.Bound()) session->Send(NoRepeatGameMessage{});
        }
    }
    // Otherwise the table stays until a player leaves or Tick closes it at the end of the rematch
    // window.
    if (table->seats[0].rematch == RematchState::Gone && table->seats[1].rematch == RematchState::Gone)
        CloseTable(tableId);
}

void Tables::TellHubLeft(int32_t accountId, int32_t tableId) {
    context_.Hub().Post(
        [matchmaking = context_.matchmaking, accountId, tableId] { matchmaking->Left(accountId, tableId); });
}

// May close the table, so callers must not use the reference or pointer after this returns.
void Tables::LeaveFinishedTable(LiveTable& table, int seat) {
    Seat& mine = table.seats[static_cast<std::size_t>(seat)];
    // Leaving twice is harmless: the opponent is told only once.
    if (mine.rematch == RematchState::Gone) return;
    mine.rematch = RematchState::Gone;
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    if (!other.IsBot() && other.rematch != RematchState::Gone) {
        if (const SessionPtr session = other.Bound()) session->Send(NoRepeatGameMessage{});
    }
    // The account may already sit at a newer table; only an entry that still names this one is
    // removed.
    if (const auto found = tableOfAccount_.find(mine.accountId);
        found != tableOfAccount_.end() && found->second == table.id) {
        tableOfAccount_.erase(found);
        TellHubLeft(mine.accountId, table.id);
    }
    if (other.IsBot() || other.rematch == RematchState::Gone) CloseTable(table.id);
}

void Tables::LeaveTableFor(int32_t accountId, int32_t tableId) {
    LiveTable* table = TableOf(accountId);
    if (!table || table->id != tableId) return;
    const int seat = table->SeatOf(accountId);
    if (table->IsRunning()) {
        // A new game from a running table: it was abandoned; the old board hears no more of it.
        LogInfo("table {}: account {} leaves a running game and loses it", table->id, accountId);
        Seat& mine = table->seats[static_cast<std::size_t>(seat)];
        // Unbound before EndGame so that StoreEnding finds no session here and sends the old board
        // no result. The Gone mark makes it tell the opponent that there will be no rematch.
        mine.session.reset();
        mine.rematch = RematchState::Gone;
        tableOfAccount_.erase(accountId);
        EndGame(*table, table->game.EndByLoss(seat, EndReason::Surrender));
    } else if (table->game.IsFinished()) {
        LeaveFinishedTable(*table, seat);
    } else {
        // The result is being stored: leave the seat; the ending will see it gone.
        table->seats[static_cast<std::size_t>(seat)].session.reset();
        table->seats[static_cast<std::size_t>(seat)].rematch = RematchState::Gone;
        tableOfAccount_.erase(accountId);
    }
}

void Tables::SessionLeft(int32_t accountId, int32_t tableId, const SessionPtr& session) {
    LiveTable* table = TableOf(accountId);
    if (!table || table->id != tableId) return;
    const int seat = table->SeatOf(accountId);
    Seat& mine = table->seats[static_cast<std::size_t>(seat)];
    // A player may have rejoined on a new connection before the old one is reported closed. That
    // late report must not unbind the new session.
    if (mine.session.lock() != session) return;
    mine.session.reset();
    // Starts the away time that Tick measures against abandonSeconds.
    mine.unboundSince = ServerContext::Now();
    // A running game keeps the seat for a rejoin; after the end, losing the connection counts as
    // declining the rematch.
    if (!table->IsRunning()) LeaveFinishedTable(*table, seat);
}

void Tables::Rematch(int32_t tableId) {
    LiveTable* table = FindTable(tableId);
    if (!table || !table->game.IsFinished()) return;
    const std::array<int32_t, 2> players{table->seats[0].accountId, table->seats[1].accountId};
    // Collected before CloseTable destroys the seats. These are owning pointers, so the sessions
    // stay alive until the hub has used them.
    const std::array<SessionPtr, 2> sessions{table->seats[0].Bound(), table->seats[1].Bound()};
    for (std::size_t seat = 0; seat < 2; ++seat) {
        // With a human player disconnected no game is formed, and the old table stays until the
        // seat is left or the window runs out.
        if (!table->seats[seat].IsBot() && !sessions[seat]) return;
    }
    std::optional<BotProfile> bot = table->seats[0].IsBot() ? table->seats[0].bot : table->seats[1].bot;
    const int32_t tableType = table->game.GameType();
    // The seat that moved second last time moves first now.
    const int firstSeat = 1 - table->game.FirstSeat();
    // Closing first posts the hub's Left notices ahead of FormTable, and frees both accounts from
    // the old table before a new one is made.
    CloseTable(tableId);
    context_.Hub().Post([matchmaking = context_.matchmaking, tableType, players, sessions, firstSeat, bot] {
        matchmaking->FormTable(tableType, players, sessions, firstSeat, bot);
    });
}

// The tables go without a result or a final checkpoint, since another node carries them on. The
// ids are copied first because CloseTable erases from tables_, which would break a loop over it.
void Tables::DropAll() {
    std::vector<int32_t> ids;
    for (const auto& [id, table] : tables_) ids.push_back(id);
    for (const int32_t id : ids) {
        store_.ForgetCheckpoint(id);
        CloseTable(id);
    }
    if (!ids.empty()) LogWarning("{} tables dropped: other nodes own them now", ids.size());
}

void Tables::CloseTable(int32_t tableId) {
    const auto found = tables_.find(tableId);
    if (found == tables_.end()) return;
    for (const Seat& seat : found->second->seats) {
        const auto mine = tableOfAccount_.find(seat.accountId);
        // An account that has moved on to another table keeps its entry, and the hub is not told
        // that it left.
        if (mine != tableOfAccount_.end() && mine->second == tableId) {
            tableOfAccount_.erase(mine);
            TellHubLeft(seat.accountId, tableId);
        }
    }
    botTables_.erase(tableId);
    // Destroys the table, so it comes after the loop over its seats; every pointer or reference to
    // it is dead from here.
    tables_.erase(found);
}

// Looks at the table in memory first and then in the store, where the result remains after the
// table is closed. Empty when the game is unknown or unfinished, or the account did not play in
// it.
asio::awaitable<std::optional<int32_t>> Tables::FinishedResult(int32_t tableId, int32_t accountId) {
    if (LiveTable* table = FindTable(tableId); table && table->game.IsFinished()) {
        const int seat = table->SeatOf(accountId);
        if (seat >= 0) co_return table->game.Ending()->results[static_cast<std::size_t>(seat)];
    }
    if (tableId <= 0) co_return std::nullopt;
    // Shared with the work item, which fills it in while this coroutine waits.
    auto game = std::make_shared<std::optional<GameRecord>>();
    StoreWorker::Work findGame = [game, tableId](Store& s) { *game = s.FindGame(tableId); };
    const bool committed = co_await store_.Run(std::move(findGame));
    if (!committed || !*game) co_return std::nullopt;
    if ((*game)->player0 == accountId) co_return (*game)->result0;
    // Seat 1's result mirrors the stored one: 1 becomes 0, 0 becomes 1, and -1 stays -1.
    if ((*game)->player1 == accountId) co_return (*game)->result0 == -1 ? -1 : 1 - (*game)->result0;
    co_return std::nullopt;
}

void Tables::Shutdown() {
    // Only running games are saved; one that is over lives on through its stored result.
    for (const auto& [id, table] : tables_) {
        // A table whose move is being stored has that newer state on its way already.
        if (table->IsRunning() && !table->isSaving) Checkpoint(*table);
    }
}

void Tables::Tick(SteadyTime now) {
    // The move clock, abandonment and the rematch window count in seconds: every table is looked
    // at every few ticks. A computer player's move is due to within a tick, so the tables with
    // one are looked at every tick.
    constexpr uint64_t ticksPerWalk = 5;
    const bool isWalkOfAll = ticks_++ % ticksPerWalk == 0;
    // Ids are collected first and acted on afterwards, because closing a table erases it from the
    // map being walked.
    std::vector<int32_t> due;
    int64_t running = 0;
    const auto isAway = [&](const Seat& seat) {
        // The clock first: a bound seat's session is only looked at once it could matter.
        return !seat.IsBot() &&
               std::chrono::duration<double>(now - seat.unboundSince).count() >= config_.abandonSeconds &&
               !seat.Bound();
    };
    const auto consider = [&](int32_t id, const LiveTable* table) {
        if (table->IsRunning()) {
            ++running;
            if (table->isSaving) return;  // its clock restarts once the move is stored
            const double moveSeconds = std::chrono::duration<double>(now - table->moveStartedAt).count();
            const Seat& toMove = table->seats[static_cast<std::size_t>(table->game.SeatToMove())];
            // The clock runs out only for a human and only after the grace, which leaves room for
            // the app's own skip to arrive first.
            const bool isClockOut = !toMove.IsBot() && moveSeconds >= config_.moveSeconds + config_.moveGraceSeconds;
            const bool isBotDue = toMove.IsBot() && !table->isBotThinking && now >= table->botDueAt;
            const bool isAbandoned = isAway(table->seats[0]) || isAway(table->seats[1]);
            if (isClockOut || isBotDue || isAbandoned) due.push_back(id);
        } else if (table->game.IsFinished() &&
                   std::chrono::duration<double>(now - table->finishedAt).count() >= config_.rematchSeconds) {
            due.push_back(id);
        }
    };
    if (isWalkOfAll) {
        for (const auto& [id, table] : tables_) consider(id, table.get());
        // Set only after a full walk; the short walk counts just the tables with a computer player
        // and would report too few.
        metrics_.runningTables.Set(running);
    } else {
        for (const int32_t id : botTables_) {
            if (const LiveTable* table = FindTable(id)) consider(id, table);
        }
    }
    for (const int32_t id : due) {
        LiveTable* table = FindTable(id);
        if (!table) continue;
        if (!table->IsRunning()) {
            if (table->game.IsFinished()) {
                for (Seat& s : table->seats) {
                    // Only a player still waiting for an answer is told that the rematch is off.
                    if (s.rematch == RematchState::Asked && !s.IsBot()) {
                        if (auto bound = s.Bound()) bound->Send(NoRepeatGameMessage{});
                    }
                }
                CloseTable(id);
            }
            continue;
        }
        bool isAbandoned = false;
        // Abandonment is tested before the move clock, so a player away too long loses instead of
        // having a turn skipped. The loop stops at the first seat found away, as one game can have
        // only one ending.
        for (int seat = 0; seat < 2 && !isAbandoned; ++seat) {
            const Seat& s = table->seats[static_cast<std::size_t>(seat)];
            if (isAway(s)) {
                LogInfo("table {}: account {} has been away too long and loses", id, s.accountId);
                EndGame(*table, table->game.EndByLoss(seat, EndReason::Abandoned));
                isAbandoned = true;
            }
        }
        if (isAbandoned) continue;
        // With abandonment ruled out, the seat to move tells why the table is due: a computer
        // player has to move, or a human's time has run out.
        const int toMove = table->game.SeatToMove();
        if (table->seats[static_cast<std::size_t>(toMove)].IsBot()) {
            PlayBotMove(id);
        } else {
            // The app sends its own skip at 116 s; after the grace the server plays it, as any
            // move: the clock restarts for the other seat and the table is checkpointed.
            GameTable next = table->game;
            const AppliedMove skip = next.PlaySkip(true);
            // The seat is passed as read before the skip, since `next` already has the other seat
            // to move.
            PlayMove(*table, std::move(next), skip, toMove);
        }
    }
}

}  // namespace LettrixServer
