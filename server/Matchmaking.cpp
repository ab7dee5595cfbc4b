// The queues, forming tables and the seating plan, on the hub.
#include "server/Matchmaking.h"

#include "server/Accounts.h"
#include "server/ComputerPlayers.h"
#include "server/Nodes.h"
#include "server/ServerLog.h"
#include "server/Session.h"
#include "server/Social.h"
#include "server/Tables.h"

#include "engine/WireRows.h"

#include <future>

namespace LettrixServer {

using namespace LettrixGame;

namespace {

// Size of one reservation. NextTableId asks for the next block once fewer than half of this many
// numbers remain.
constexpr int32_t tableIdBlock = 10000;  // seconds of runway even when hundreds of games end per second

}  // namespace

// The one generator seeded here serves the start words, the choice of who moves first, the new
// games and the computer players' faces.
Matchmaking::Matchmaking(ServerContext& context) : context_(context), random_(std::random_device{}()) {}

// The last reserved number is inclusive: a first number of 1 with 10000 reserved gives 1 to 10000.
// With 0 reserved the last number lies below the first, so the first table formed waits for a
// block.
void Matchmaking::SetTableIds(int32_t firstTableId, int32_t reservedTableIds) {
    nextTableId_ = firstTableId;
    lastReservedTableId_ = firstTableId + reservedTableIds - 1;
}

// Asks for a block without holding up the hub. The shared number carries the result from the
// store's work to the callback, and the callback posts to the hub because the counters are changed
// there. The flag keeps a second request from starting while one is under way; it is cleared on
// failure too, so that a later NextTableId can ask again.
void Matchmaking::ReserveTableIds() {
    isReservingTableIds_ = true;
    auto first = std::make_shared<int32_t>(0);
    context_.store.Submit([first](Store& s) { *first = s.ReserveTableIds(tableIdBlock); },
                          [this, first](bool committed) {
                              context_.Hub().Post([this, first, committed] {
                                  isReservingTableIds_ = false;
                                  // Taking the new block gives up what is left of the old one. If
                                  // 5001 is next out of 1 to 10000 and the store answers 10001,
                                  // the next number is 10001 and the last 20000.
                                  if (committed) {
                                      // The new block starts past every number handed out so far.
                                      nextTableId_ = std::max(nextTableId_, *first);
                                      lastReservedTableId_ = *first + tableIdBlock - 1;
                                  }
                              });
                          });
}

int32_t Matchmaking::NextTableId(int shard) {
    // Table numbers are reserved in durable blocks, so a number is never handed out twice even
    // after a crash, and forming a table never waits for the store. The number also says which
    // shard holds the table: the ones between that would land elsewhere are simply not used.
    if (lastReservedTableId_ - nextTableId_ < tableIdBlock / 2 && !isReservingTableIds_) ReserveTableIds();
    // Steps up to the first number that belongs to the shard. The result may lie past the reserved
    // range, so it has to be compared with lastReservedTableId_ before use.
    const auto firstOnShard = [&](int32_t from) {
        while (context_.shards.OfTable(from) != shard) ++from;
        return from;
    };
    int32_t id = firstOnShard(nextTableId_);
    if (id > lastReservedTableId_) {
        // A burst outran the reservation: wait for a block here rather than reuse a number.
        LogWarning("table numbers ran out before the next block was reserved; waiting for the store");
        auto first = std::make_shared<int32_t>(0);
        // The hub blocks on this promise, so the callback sets it directly; posted to the hub, it
        // would wait behind the very call that waits for it. Capturing it by reference works
        // because get() returns only after the callback has set it.
        std::promise<bool> committed;
        context_.store.Submit([first](Store& s) { *first = s.ReserveTableIds(tableIdBlock); },
                              [&committed](bool ok) { committed.set_value(ok); });
        if (committed.get_future().get()) {
            nextTableId_ = std::max(nextTableId_, *first);
            lastReservedTableId_ = *first + tableIdBlock - 1;
        }
        id = firstOnShard(nextTableId_);
    }
    // Numbers skipped on the way are dropped for the other shards as well: if 7 and 8 belong
    // elsewhere and 9 fits, 9 is handed out and the search goes on from 10.
    nextTableId_ = id + 1;
    return id;
}

// An account has at most one entry over both queues, and queuedType_ names the queue that holds
// it; the two must change together. The board type is used as an index unchecked, so callers must
// pass 1 or 2.
void Matchmaking::Enqueue(int32_t accountId, int32_t tableType, std::optional<SteadyTime> from) {
    if (context_.nodes) context_.nodes->Unshare(accountId);
    SteadyTime since = from.value_or(ServerContext::Now());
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
    // Keeps the queue sorted by the start of the search, which MatchQueue, TakeWaiting and Tick
    // rely on when they look only at the front. With searches from 10, 20 and 30, another from 20
    // goes after the first 20 and before 30.
    const auto place = std::find_if(queue.begin(), queue.end(), [&](const QueueEntry& e) { return e.since > since; });
    queue.insert(place, QueueEntry{accountId, since});
    queuedType_[accountId] = tableType;
}

// Does nothing to the queues when the account is not waiting, so callers need not check first.
void Matchmaking::RemoveFromQueue(int32_t accountId) {
    if (context_.nodes) context_.nodes->Unshare(accountId);
    const auto queued = queuedType_.find(accountId);
    if (queued == queuedType_.end()) return;
    auto& queue = queues_[static_cast<std::size_t>(queued->second)];
    std::erase_if(queue, [&](const QueueEntry& e) { return e.accountId == accountId; });
    queuedType_.erase(queued);
}

// The front is the oldest search, so the loop can stop at the first one that is not older than the
// limit. The start time goes along so that Enqueue can later put the search back in its old place.
std::vector<std::tuple<int32_t, int32_t, SteadyTime>> Matchmaking::TakeWaiting(SteadyTime before) {
    std::vector<std::tuple<int32_t, int32_t, SteadyTime>> waiting;
    for (int32_t tableType = 1; tableType <= 2; ++tableType) {
        auto& queue = queues_[static_cast<std::size_t>(tableType)];
        while (!queue.empty() && queue.front().since < before) {
            waiting.emplace_back(queue.front().accountId, tableType, queue.front().since);
            queuedType_.erase(queue.front().accountId);
            queue.pop_front();
        }
    }
    return waiting;
}

// Pairs the two longest waiting accounts until fewer than two are left. An account without a
// session is dropped and the front is read again, so a partner who is still there keeps the place
// and meets the next in line.
void Matchmaking::MatchQueue(int32_t tableType) {
    auto& queue = queues_[static_cast<std::size_t>(tableType)];
    while (queue.size() >= 2) {
        const int32_t first = queue[0].accountId;
        const int32_t second = queue[1].accountId;
        const SessionPtr firstSession = context_.accounts->SessionOf(first);
        const SessionPtr secondSession = context_.accounts->SessionOf(second);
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
        FormTable(tableType, {first, second}, {firstSession, secondSession},
                  std::uniform_int_distribution<int>(0, 1)(random_), std::nullopt);
    }
}

// Builds the message from one seat's point of view, so the two players of a table get different
// ones. It reads accounts and likes, which is why FormTable calls it on the hub before the table
// moves to its shard.
FindGameMessage Matchmaking::StartMessage(const LiveTable& table, int seat) const {
    const Seat& mine = table.seats[static_cast<std::size_t>(seat)];
    const Seat& other = table.seats[static_cast<std::size_t>(1 - seat)];
    FindGameMessage message;
    message.tableID = table.id;
    const Board& board = table.game.Letters();
    // The start message reads the board from the bottom row up.
    for (int y = 0; y < boardSide; ++y) {
        for (int x = 0; x < boardSide; ++x)
            message.letters.push_back(
                board[static_cast<std::size_t>(LettrixGame::WireRow(y))][static_cast<std::size_t>(x)]);
    }
    // Only cells that carry a bonus are sent, with the grid's own row index rather than the
    // converted one used for the letters.
    const BonusGrid& bonuses = table.game.Bonuses();
    for (int r = 0; r < boardSide; ++r) {
        for (int x = 0; x < boardSide; ++x) {
            const int8_t kind = bonuses[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            if (kind != noBonus) message.bonuses.push_back({r, x, kind});
        }
    }
    // Relative to the receiver: if seat 1 moves first, seat 0 is sent 1 and seat 1 is sent 0.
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
    } else if (const Account* account = context_.accounts->Find(other.accountId)) {
        message.opponentName = account->name;
        // 1 while this player has not yet liked the opponent, 0 afterwards; against a computer
        // player it stays 1.
        message.like = context_.social->HasLiked(mine.accountId, other.accountId) ? 0 : 1;
        message.opponentAvatarStatus = account->avatarStatus == 2 ? 2 : 0;
        message.opponentExp = account->exp;
        message.opponentLikes = account->likes;
        message.opponentRankValue = account->exp;
    }
    return message;
}

void Matchmaking::FormTable(int32_t tableType, std::array<int32_t, 2> players, std::array<SessionPtr, 2> sessions,
                            int firstSeat, std::optional<BotProfile> bot) {
    const std::u16string startWord = context_.dictionary.StartWord(random_);
    if (startWord.empty()) {
        LogError("no five-letter word in the main list: no table can be formed");
        return;
    }
    // The table lives with its first human seat's session: its moves and echoes stay on one thread.
    const std::size_t homeSeat = players[0] < 0 ? 1 : 0;
    const int shard = sessions[homeSeat] ? sessions[homeSeat]->Home().Index() : 0;
    auto table = std::make_unique<LiveTable>();
    // The number must match the shard, because LeaveTableFor and SessionLeft find the table's
    // shard again from the number alone.
    table->id = NextTableId(shard);
    table->game = GameTable(tableType, startWord, firstSeat, random_);
    table->moveStartedAt = ServerContext::Now();
    table->startedAtUnix = ServerContext::UnixNow();
    for (std::size_t seat = 0; seat < 2; ++seat) {
        Seat& s = table->seats[seat];
        s.accountId = players[seat];
        s.session = sessions[seat];
        s.unboundSince = table->moveStartedAt;
        if (s.IsBot()) s.bot = bot;
    }
    std::array<std::optional<FindGameMessage>, 2> starts;
    for (std::size_t seat = 0; seat < 2; ++seat) {
        if (players[seat] < 0) continue;
        // The seating is recorded before the table reaches its shard, so the hub already counts
        // the player as seated. A computer player gets neither a seating nor a start message.
        seating_[players[seat]] = Seating{table->id, players[1 - seat], true};
        starts[seat] = StartMessage(*table, static_cast<int>(seat));
        if (sessions[seat]) sessions[seat]->SetOnGameScreen(true);
    }
    LogDebug("table {}: formed for {} and {}, board type {}", table->id, players[0], players[1], tableType);
    Tables& tables = context_.TablesAt(shard);
    // Ownership passes to the shard here, and the hub must not touch the table afterwards. The
    // lambda is mutable because it moves its captures on into Install.
    context_.shards.At(shard).Post([&tables, table = std::move(table), starts = std::move(starts)]() mutable {
        tables.Install(std::move(table), std::move(starts));
    });
}

// The hub forgets the seat at once and the shard learns of it later, so a new search can begin
// without waiting. The table number is copied first because erasing invalidates the iterator.
void Matchmaking::LeaveTableFor(int32_t accountId) {
    if (context_.nodes) context_.nodes->LeaveRemoteTable(accountId);
    const auto found = seating_.find(accountId);
    if (found == seating_.end()) return;
    const int32_t tableId = found->second.tableId;
    seating_.erase(found);
    const int shard = context_.shards.OfTable(tableId);
    Tables& tables = context_.TablesAt(shard);
    context_.shards.At(shard).Post([&tables, accountId, tableId] { tables.LeaveTableFor(accountId, tableId); });
}

// Unlike LeaveTableFor, this keeps the seating entry. The session goes along so that the shard can
// tell which one left.
void Matchmaking::SessionLeft(int32_t accountId, const SessionPtr& session) {
    const auto found = seating_.find(accountId);
    if (found == seating_.end()) return;
    const int32_t tableId = found->second.tableId;
    const int shard = context_.shards.OfTable(tableId);
    Tables& tables = context_.TablesAt(shard);
    context_.shards.At(shard).Post(
        [&tables, accountId, tableId, session] { tables.SessionLeft(accountId, tableId, session); });
}

// The pointer leads into the map and is valid only until the account's entry is erased; null means
// the account sits nowhere.
const Seating* Matchmaking::SeatingOf(int32_t accountId) const {
    const auto found = seating_.find(accountId);
    return found == seating_.end() ? nullptr : &found->second;
}

bool Matchmaking::IsAtRunningTable(int32_t accountId) const {
    const Seating* seating = SeatingOf(accountId);
    return seating && seating->isRunning;
}

void Matchmaking::Seated(int32_t accountId, Seating seating) {
    seating_[accountId] = seating;
}

// The number is compared because news from a shard can arrive late: if the account has moved from
// table 12 to 15, a Left for 12 must not erase the new seat. Ending makes the same check.
void Matchmaking::Left(int32_t accountId, int32_t tableId) {
    const auto found = seating_.find(accountId);
    if (found != seating_.end() && found->second.tableId == tableId) seating_.erase(found);
}

// The entries stay, marked as no longer running, so SeatingOf still gives the table and the
// opponent.
void Matchmaking::Ending(int32_t tableId, std::array<int32_t, 2> players) {
    for (const int32_t accountId : players) {
        const auto found = seating_.find(accountId);
        if (found != seating_.end() && found->second.tableId == tableId) found->second.isRunning = false;
    }
}

void Matchmaking::Tick(SteadyTime now) {
    const ServerConfig& config = context_.config;
    for (int32_t tableType = 1; tableType <= 2; ++tableType) {
        auto& queue = queues_[static_cast<std::size_t>(tableType)];
        while (!queue.empty()) {
            // A copy, because RemoveFromQueue destroys the queue's own entry while the account
            // number is still needed below.
            const QueueEntry entry = queue.front();
            const double waited = std::chrono::duration<double>(now - entry.since).count();
            const SessionPtr session = context_.accounts->SessionOf(entry.accountId);
            if (config.botsEnabled && waited >= config.botAfterSeconds) {
                RemoveFromQueue(entry.accountId);
                const Account* account = context_.accounts->Find(entry.accountId);
                // Whoever has no session or no account record has already been taken out of the
                // queue, so the loop simply goes on to the next search.
                if (!session || !account) continue;
                const auto [botId, face] = context_.computerPlayers->Face(account->exp, random_);
                const int firstSeat = std::uniform_int_distribution<int>(0, 1)(random_);
                // The human takes seat 0 and the computer player seat 1, so the table goes to the
                // shard of the human's session.
                FormTable(tableType, {entry.accountId, botId}, {session, nullptr}, firstSeat, face);
                continue;
            }
            if (!config.botsEnabled && waited >= config.tableNotFoundSeconds) {
                RemoveFromQueue(entry.accountId);
                if (session) session->Send(TableNotFoundMessage{});
                continue;
            }
            // The front is not due yet, and those behind it began no earlier, so the rest of this
            // queue can wait for a later tick.
            break;
        }
    }
}

asio::awaitable<void> Matchmaking::On(SessionPtr session, const FindGameRequest& request) {
    if (request.tableSize != 5) LogInfo("session {}: table size {} treated as 5", session->Id(), request.tableSize);
    // Also guards the queue index: the array has three places, so a board type of 3 would reach
    // past its end.
    if (!session->IsSignedIn() || (request.tableType != 1 && request.tableType != 2)) {
        session->Send(TableNotFoundMessage{});
        co_return;
    }
    const int32_t accountId = session->AccountId();
    session->SetOnGameScreen(false);
    // The old table is left before the search begins, so the player cannot be matched while still
    // holding a seat. Matching follows directly after queueing, so a waiting partner is found
    // without a tick.
    LeaveTableFor(accountId);
    Enqueue(accountId, request.tableType);
    MatchQueue(request.tableType);
}

asio::awaitable<void> Matchmaking::On(SessionPtr session, const DeleteRequestRequest& request) {
    if (request.userID != session->AccountId()) {
        LogInfo("session {}: search withdrawal names account {} (signed in as {})", session->Id(), request.userID,
                session->AccountId());
    }
    // The signed-in account is withdrawn whatever number the request names; a difference is only
    // logged.
    RemoveFromQueue(session->AccountId());
    co_return;
}

}  // namespace LettrixServer
