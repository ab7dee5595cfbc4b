// The table lifecycle on the network thread: the queue, forming a table, echoing moves, the
// end test, computer moves, the end of the game, rematches and closing.
#include "server/GameServer.h"

#include "server/ServerLog.h"

#include "engine/MoveSearch.h"
#include "engine/Utf.h"
#include "engine/WireRows.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace LettrixServer {

using namespace LettrixGame;
using namespace std::chrono_literals;

namespace {

constexpr int32_t experienceStep = 10;

int32_t OtherResult(int32_t result) {
    return result == -1 ? -1 : 1 - result;
}

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

LiveTable* GameServer::FindTable(int32_t tableId) {
    const auto found = tables_.find(tableId);
    return found == tables_.end() ? nullptr : found->second.get();
}

LiveTable* GameServer::TableOf(int32_t accountId) {
    const auto found = tableOfAccount_.find(accountId);
    return found == tableOfAccount_.end() ? nullptr : FindTable(found->second);
}

void GameServer::Enqueue(int32_t accountId, int32_t tableType) {
    SteadyTime since = Now();
    if (const auto queued = queuedType_.find(accountId); queued != queuedType_.end()) {
        // Already waiting: the entry takes the new board type and keeps its place in time.
        auto& old = queues_[static_cast<std::size_t>(queued->second)];
        const auto entry =
            std::find_if(old.begin(), old.end(), [&](const QueueEntry& e) { return e.accountId == accountId; });
        if (entry != old.end()) {
            since = entry->since;
            old.erase(entry);
        }
    }
    auto& queue = queues_[static_cast<std::size_t>(tableType)];
    const auto place = std::find_if(queue.begin(), queue.end(), [&](const QueueEntry& e) { return e.since > since; });
    queue.insert(place, QueueEntry{accountId, since});
    queuedType_[accountId] = tableType;
}

void GameServer::RemoveFromQueue(int32_t accountId) {
    const auto queued = queuedType_.find(accountId);
    if (queued == queuedType_.end()) return;
    auto& queue = queues_[static_cast<std::size_t>(queued->second)];
    std::erase_if(queue, [&](const QueueEntry& e) { return e.accountId == accountId; });
    queuedType_.erase(queued);
}

void GameServer::MatchQueue(int32_t tableType) {
    auto& queue = queues_[static_cast<std::size_t>(tableType)];
    while (queue.size() >= 2) {
        const int32_t first = queue[0].accountId;
        const int32_t second = queue[1].accountId;
        const SessionPtr firstSession = SessionOf(first);
        const SessionPtr secondSession = SessionOf(second);
        if (!firstSession) {
            RemoveFromQueue(first);
            continue;
        }
        if (!secondSession) {
            RemoveFromQueue(second);
            continue;
        }
        RemoveFromQueue(first);
        RemoveFromQueue(second);
        FormTable(tableType, {first, second}, firstSession, secondSession,
                  std::uniform_int_distribution<int>(0, 1)(random_), std::nullopt);
    }
}

void GameServer::FormTable(int32_t tableType, std::array<int32_t, 2> players, const SessionPtr& first,
                           const SessionPtr& second, int firstSeat, std::optional<BotProfile> bot) {
    const std::u16string startWord = dictionary_.StartWord(random_);
    if (startWord.empty()) {
        LogError("no five-letter word in the main list: no table can be formed");
        return;
    }
    auto table = std::make_unique<LiveTable>();
    table->id = NextTableId();
    table->game = GameTable(tableType, startWord, firstSeat, random_);
    table->moveStartedAt = Now();
    table->startedAtUnix = UnixNow();
    const std::array<SessionPtr, 2> sessions{first, second};
    for (std::size_t seat = 0; seat < 2; ++seat) {
        Seat& s = table->seats[seat];
        s.accountId = players[seat];
        s.session = sessions[seat];
        s.unboundSince = table->moveStartedAt;
        if (s.IsBot()) {
            s.bot = bot;
        } else {
            tableOfAccount_[s.accountId] = table->id;
        }
    }
    LiveTable& placed = *table;
    tables_.emplace(table->id, std::move(table));
    LogInfo("table {}: formed for {} and {}, board type {}", placed.id, players[0], players[1], tableType);
    Checkpoint(placed);
    for (int seat = 0; seat < 2; ++seat) {
        if (!placed.seats[static_cast<std::size_t>(seat)].IsBot()) SendTableStart(placed, seat);
    }
    ScheduleBot(placed);
}

void GameServer::SendTableStart(LiveTable& table, int seat) {
    Seat& mine = table.seats[static_cast<std::size_t>(seat)];
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    const SessionPtr session = mine.Bound();
    if (!session) return;
    FindGameMessage message;
    message.tableID = table.id;
    const Board& board = table.game.Letters();
    // The start message reads the board from the bottom row up.
    for (int y = 0; y < boardSide; ++y) {
        for (int x = 0; x < boardSide; ++x)
            message.letters.push_back(
                board[static_cast<std::size_t>(LettrixGame::WireRow(y))][static_cast<std::size_t>(x)]);
    }
    const BonusGrid& bonuses = table.game.Bonuses();
    for (int r = 0; r < boardSide; ++r) {
        for (int x = 0; x < boardSide; ++x) {
            const int8_t kind = bonuses[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            if (kind != noBonus) message.bonuses.push_back({r, x, kind});
        }
    }
    message.cheyHod = table.game.SeatToMove() == seat ? 0 : 1;
    message.opponentID = other.accountId;
    if (other.IsBot()) {
        const BotProfile bot = other.bot.value_or(BotProfile{u"?", 0, 0});
        message.opponentName = bot.name;
        message.like = 1;
        message.opponentAvatarStatus = 0;
        message.opponentExp = bot.exp;
        message.opponentLikes = bot.likes;
        message.opponentRankValue = bot.exp;
    } else if (const Account* account = FindAccount(other.accountId)) {
        message.opponentName = account->name;
        message.like = HasLiked(mine.accountId, other.accountId) ? 0 : 1;
        message.opponentAvatarStatus = account->avatarStatus == 2 ? 2 : 0;
        message.opponentExp = account->exp;
        message.opponentLikes = account->likes;
        message.opponentRankValue = account->exp;
    }
    session->isOnGameScreen = true;
    session->Send(message);
}

FullTableInfoMessage GameServer::FullTableInfo(const LiveTable& table, int seat) const {
    const Seat& mine = table.seats[static_cast<std::size_t>(seat)];
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    FullTableInfoMessage message;
    message.scores = table.game.Score(seat);
    message.opponentScores = table.game.Score(1 - seat);
    if (other.IsBot()) {
        const BotProfile bot = other.bot.value_or(BotProfile{u"?", 0, 0});
        message.opponentName = bot.name;
        message.opponentExp = bot.exp;
        message.opponentLikes = bot.likes;
    } else if (const auto found = accounts_.find(other.accountId); found != accounts_.end()) {
        message.opponentName = found->second.name;
        message.opponentExp = found->second.exp;
        message.opponentLikes = found->second.likes;
        message.like = HasLiked(mine.accountId, other.accountId) ? 1 : 0;
    }
    // The rejoin message reads the board from the top row down, unlike the start message.
    for (const auto& row : table.game.Letters()) {
        for (const char16_t c : row) message.letters.push_back(c);
    }
    const BonusGrid& bonuses = table.game.Bonuses();
    for (int r = 0; r < boardSide; ++r) {
        for (int x = 0; x < boardSide; ++x) {
            const int8_t kind = bonuses[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            if (kind != noBonus &&
                table.game.Letters()[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == emptyCell) {
                message.bonuses.push_back({r, x, kind});
            }
        }
    }
    message.cheyHod = table.game.SeatToMove() == seat ? 0 : 1;
    message.words = table.game.Turns();
    return message;
}

bool GameServer::HasLiked(int32_t giver, int32_t receiver) const {
    return likes_.contains({giver, receiver, Today()});
}

TableCheckpoint GameServer::CheckpointOf(const LiveTable& table, const GameTable& game) {
    return {table.id, game.GameType(), table.seats[0].accountId, table.seats[1].accountId, game.Encode()};
}

void GameServer::Checkpoint(const LiveTable& table) {
    store_.Checkpoint(CheckpointOf(table, table.game));
}

void GameServer::Broadcast(LiveTable& table, const AppliedMove& move, int moverSeat) {
    // The mover's copy first: the app shows nothing of its own move until it arrives.
    for (const int seat : {moverSeat, 1 - moverSeat}) {
        const Seat& s = table.seats[static_cast<std::size_t>(seat)];
        if (s.IsBot()) continue;
        if (const SessionPtr session = s.Bound()) {
            session->Send(PlayerMoveMessage{seat == moverSeat ? 0 : 1, move.r, move.x, move.word, move.c,
                                            move.moverScore, move.bonusKind});
        }
    }
}

void GameServer::PlayMove(LiveTable& table, GameTable next, const AppliedMove& move, int moverSeat) {
    if (!config_.checkpointBeforeEcho) {
        table.game = std::move(next);
        Announce(table, move, moverSeat);
        return;
    }
    table.isSaving = true;
    asio::co_spawn(network_, SaveThenAnnounce(table.id, std::move(next), move, moverSeat), asio::detached);
}

void GameServer::Announce(LiveTable& table, const AppliedMove& move, int moverSeat) {
    table.moveStartedAt = Now();
    Checkpoint(table);
    Broadcast(table, move, moverSeat);
    AfterMove(table);
}

asio::awaitable<void> GameServer::SaveThenAnnounce(int32_t tableId, GameTable next, AppliedMove move, int moverSeat) {
    LiveTable* table = FindTable(tableId);
    if (!table) co_return;
    table->isSaving = true;
    TableCheckpoint checkpoint = CheckpointOf(*table, next);
    const bool isWritten = co_await store_.SaveCheckpoint(std::move(checkpoint));
    table = FindTable(tableId);
    if (!table) co_return;
    table->isSaving = false;
    // Ended meanwhile (a surrender, abandonment): the result stands without the move.
    if (!table->IsRunning()) co_return;
    if (!isWritten) {
        // Not taken, as any move the server could not take: no echo, the clock runs on, and the
        // table as it stands stays due for a checkpoint.
        if (!table->hasFailedWrite) LogWarning("table {}: a move could not be stored; it is not taken", tableId);
        table->hasFailedWrite = true;
        Checkpoint(*table);
        ScheduleBot(*table);  // a computer player thinks again rather than at once
        co_return;
    }
    if (table->hasFailedWrite) LogInfo("table {}: moves are stored again", tableId);
    table->hasFailedWrite = false;
    table->game = std::move(next);
    table->moveStartedAt = Now();
    Broadcast(*table, move, moverSeat);
    AfterMove(*table);
}

void GameServer::AfterMove(LiveTable& table) {
    ++counters_.acceptedMoves;
    if (const std::optional<GameEnding> ending = table.game.EndAfterMove()) {
        EndGame(table, *ending);
        return;
    }
    StartEndTest(table);
    ScheduleBot(table);
}

void GameServer::StartEndTest(LiveTable& table) {
    // "Can the side to move make any word?" stops at the first word it finds: a few
    // microseconds, less than handing the position to another thread and back.
    if (AnyMoveExists(dictionary_.Tries().Forward(), table.game.Letters(), table.game.UsedWords())) return;
    LogInfo("table {}: no word can be made; the game ends by score", table.id);
    EndGame(table, table.game.EndByScore(EndReason::Score));
}

void GameServer::ScheduleBot(LiveTable& table) {
    const Seat& toMove = table.seats[static_cast<std::size_t>(table.game.SeatToMove())];
    if (!table.IsRunning() || !toMove.IsBot()) {
        table.botDueAt = SteadyTime::max();
        return;
    }
    const double low = std::min(config_.botDelayMinSeconds, config_.botDelayMaxSeconds);
    const double delay =
        std::uniform_real_distribution<double>(low, std::max(low, config_.botDelayMaxSeconds))(random_);
    table.botDueAt = Now() + Seconds(delay);
}

void GameServer::PlayBotMove(int32_t tableId) {
    LiveTable* table = FindTable(tableId);
    if (!table || table->isBotThinking) return;
    table->isBotThinking = true;
    const int difficulty = std::uniform_int_distribution<int>(1, 3)(random_);
    const uint32_t moveNumber = table->game.MoveNumber();
    std::vector<std::u16string> used(table->game.UsedWords().begin(), table->game.UsedWords().end());
    asio::post(enginePool_, [this, tableId, moveNumber, difficulty, grid = ToEngineGrid(table->game.Letters()),
                             used = std::move(used)]() {
        const std::optional<Turn> turn = FindBestTurn(dictionary_.Tries().ForSearch(), grid, used, difficulty);
        asio::post(network_, [this, tableId, moveNumber, turn]() {
            LiveTable* table = FindTable(tableId);
            if (!table) return;
            table->isBotThinking = false;
            const int seat = table->game.SeatToMove();
            if (!table->IsRunning() || table->game.MoveNumber() != moveNumber ||
                !table->seats[static_cast<std::size_t>(seat)].IsBot()) {
                return;
            }
            GameTable next = table->game;
            AppliedMove move;
            if (turn && turn->wrd != skipMarker) {
                const int32_t r = LettrixGame::WireRow(turn->j);
                const int32_t x = turn->i;
                const MoveVerdict verdict = next.Check(dictionary_.MainWords(), r, x, turn->c, turn->wrd);
                if (verdict == MoveVerdict::Accepted) {
                    move = next.PlayWord(r, x, turn->c, turn->wrd);
                } else {
                    LogWarning("table {}: the computer's word \"{}\" fails the move check ({}); it skips", tableId,
                               Utf16ToUtf8(turn->wrd), static_cast<int>(verdict));
                    move = next.PlaySkip(false);
                }
            } else {
                move = next.PlaySkip(false);
            }
            ++counters_.botMoves;
            PlayMove(*table, std::move(next), move, seat);
        });
    });
}

void GameServer::SendEndGame(const SessionPtr& session, int32_t result) {
    const Account* account = FindAccount(session->AccountId());
    session->Send(EndGameMessage{result, account ? account->exp : 0});
}

void GameServer::EndGame(LiveTable& table, const GameEnding& ending) {
    if (!table.IsRunning()) return;
    table.isEnding = true;
    table.botDueAt = SteadyTime::max();
    asio::co_spawn(network_, StoreEnding(table.id, ending), asio::detached);
}

asio::awaitable<void> GameServer::StoreEnding(int32_t tableId, GameEnding ending) {
    LiveTable* table = FindTable(tableId);
    if (!table) co_return;
    GameRecord record;
    record.id = tableId;
    record.gameType = table->game.GameType();
    record.player0 = table->seats[0].accountId;
    record.player1 = table->seats[1].accountId;
    record.score0 = table->game.Score(0);
    record.score1 = table->game.Score(1);
    record.result0 = ending.results[0];
    record.reason = EndReasonName(ending.reason);
    record.startWord = Utf16ToUtf8(table->game.StartWord());
    for (const auto& turn : table->game.Turns()) record.turns += Utf16ToUtf8(turn) + "\n";
    record.startedAt = table->startedAtUnix;
    record.endedAt = UnixNow();
    std::array<int32_t, 2> deltas{0, 0};
    for (std::size_t seat = 0; seat < 2; ++seat) {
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
    table = FindTable(tableId);
    if (!table) co_return;
    ++counters_.finishedGames;
    table->isEnding = false;
    table->game.Finish(ending);
    table->finishedAt = Now();
    LogInfo("table {}: ended ({}), {}:{}", tableId, record.reason, record.score0, record.score1);
    for (std::size_t seat = 0; seat < 2; ++seat) {
        Seat& s = table->seats[seat];
        if (s.IsBot()) continue;
        if (Account* account = FindAccount(s.accountId); account && committed)
            account->exp = std::max(0, account->exp + deltas[seat]);
        if (const SessionPtr session = s.Bound()) {
            SendEndGame(session, ending.results[seat]);
        } else {
            s.rematch = RematchState::Gone;
        }
    }
    for (std::size_t seat = 0; seat < 2; ++seat) {
        const Seat& s = table->seats[seat];
        const Seat& other = table->seats[1 - seat];
        if (!s.IsBot() && s.rematch != RematchState::Gone && other.rematch == RematchState::Gone) {
            if (const SessionPtr session = s.Bound()) session->Send(NoRepeatGameMessage{});
        }
    }
    if (table->seats[0].rematch == RematchState::Gone && table->seats[1].rematch == RematchState::Gone)
        CloseTable(tableId);
}

void GameServer::LeaveFinishedTable(LiveTable& table, int seat) {
    Seat& mine = table.seats[static_cast<std::size_t>(seat)];
    if (mine.rematch == RematchState::Gone) return;
    mine.rematch = RematchState::Gone;
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    if (!other.IsBot() && other.rematch != RematchState::Gone) {
        if (const SessionPtr session = other.Bound()) session->Send(NoRepeatGameMessage{});
    }
    if (const auto found = tableOfAccount_.find(mine.accountId);
        found != tableOfAccount_.end() && found->second == table.id) {
        tableOfAccount_.erase(found);
    }
    if (other.IsBot() || other.rematch == RematchState::Gone) CloseTable(table.id);
}

void GameServer::LeaveTableFor(int32_t accountId) {
    LiveTable* table = TableOf(accountId);
    if (!table) return;
    const int seat = table->SeatOf(accountId);
    if (table->IsRunning()) {
        // A new game from a running table: it was abandoned; the old board hears no more of it.
        LogInfo("table {}: account {} leaves a running game and loses it", table->id, accountId);
        Seat& mine = table->seats[static_cast<std::size_t>(seat)];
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

void GameServer::Rematch(int32_t tableId) {
    LiveTable* table = FindTable(tableId);
    if (!table || !table->game.IsFinished()) return;
    const std::array<int32_t, 2> players{table->seats[0].accountId, table->seats[1].accountId};
    const std::array<SessionPtr, 2> sessions{table->seats[0].Bound(), table->seats[1].Bound()};
    for (std::size_t seat = 0; seat < 2; ++seat) {
        if (!table->seats[seat].IsBot() && !sessions[seat]) return;
    }
    std::optional<BotProfile> bot = table->seats[0].IsBot() ? table->seats[0].bot : table->seats[1].bot;
    const int32_t tableType = table->game.GameType();
    // The seat that moved second last time moves first now.
    const int firstSeat = 1 - table->game.FirstSeat();
    CloseTable(tableId);
    FormTable(tableType, players, sessions[0], sessions[1], firstSeat, bot);
}

void GameServer::CloseTable(int32_t tableId) {
    const auto found = tables_.find(tableId);
    if (found == tables_.end()) return;
    for (const Seat& seat : found->second->seats) {
        const auto mine = tableOfAccount_.find(seat.accountId);
        if (mine != tableOfAccount_.end() && mine->second == tableId) tableOfAccount_.erase(mine);
    }
    tables_.erase(found);
}

asio::awaitable<std::optional<int32_t>> GameServer::FinishedResult(int32_t tableId, int32_t accountId) {
    if (LiveTable* table = FindTable(tableId); table && table->game.IsFinished()) {
        const int seat = table->SeatOf(accountId);
        if (seat >= 0) co_return table->game.Ending()->results[static_cast<std::size_t>(seat)];
    }
    if (tableId <= 0) co_return std::nullopt;
    auto game = std::make_shared<std::optional<GameRecord>>();
    StoreWorker::Work findGame = [game, tableId](Store& s) { *game = s.FindGame(tableId); };
    const bool committed = co_await store_.Run(std::move(findGame));
    if (!committed || !*game) co_return std::nullopt;
    if ((*game)->player0 == accountId) co_return (*game)->result0;
    if ((*game)->player1 == accountId) co_return OtherResult((*game)->result0);
    co_return std::nullopt;
}

}  // namespace LettrixServer
