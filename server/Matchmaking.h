// Matchmaking on the hub: the queues by board type, computer opponents after the wait, forming
// tables (numbers, start words, the start messages) and placing each on a shard, and the seating
// plan: which table each account sits at, kept current by the tables' shards.
#pragma once
#include "server/LiveTable.h"
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include <asio/awaitable.hpp>

#include <array>
#include <deque>
#include <optional>
#include <random>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace LettrixServer {

// Where an account sits, as the hub knows it.
struct Seating {
    int32_t tableId = 0;
    int32_t opponentId = 0;
    bool isRunning = true;
};

class Matchmaking {
public:
    explicit Matchmaking(ServerContext& context);

    // Table numbers from firstTableId on, reservedTableIds of them already durable.
    void SetTableIds(int32_t firstTableId, int32_t reservedTableIds);

    // since: when the search began, if earlier than now (a search back from the shared queue).
    void Enqueue(int32_t accountId, int32_t tableType, std::optional<SteadyTime> since = std::nullopt);
    void RemoveFromQueue(int32_t accountId);
    // Several nodes: the searches that have waited since before the time, taken out of the
    // queues here for the shared queue (account, board type, since).
    std::vector<std::tuple<int32_t, int32_t, SteadyTime>> TakeWaiting(SteadyTime before);
    void MatchQueue(int32_t tableType);
    // A new table of the players (a negative number for a computer player, with its face), placed
    // on the shard of its first human seat's session.
    void FormTable(int32_t tableType, std::array<int32_t, 2> players, std::array<SessionPtr, 2> sessions, int firstSeat,
                   std::optional<BotProfile> bot);
    // Before a new game: a running table is given up, a finished one left.
    void LeaveTableFor(int32_t accountId);
    // The session stopped being its account's: its seat, if it is bound there, is let go.
    void SessionLeft(int32_t accountId, const SessionPtr& session);

    const Seating* SeatingOf(int32_t accountId) const;
    bool IsAtRunningTable(int32_t accountId) const;
    // From the tables' shards (posted to the hub), in the order they happened there.
    void Seated(int32_t accountId, Seating seating);
    void Left(int32_t accountId, int32_t tableId);
    void Ending(int32_t tableId, std::array<int32_t, 2> players);

    // Computer opponents after the wait, or "no table" when computer players are off.
    void Tick(SteadyTime now);

    asio::awaitable<void> On(SessionPtr session, const LettrixGame::FindGameRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::DeleteRequestRequest& request);

private:
    struct QueueEntry {
        int32_t accountId = 0;
        SteadyTime since{};
    };

    // A number never handed out before whose table lands on the shard.
    int32_t NextTableId(int shard);
    void ReserveTableIds();
    LettrixGame::FindGameMessage StartMessage(const LiveTable& table, int seat) const;

    ServerContext& context_;
    std::mt19937_64 random_;
    std::array<std::deque<QueueEntry>, 3> queues_;  // by board type 1 and 2
    std::unordered_map<int32_t, int32_t> queuedType_;
    std::unordered_map<int32_t, Seating> seating_;
    int32_t nextTableId_ = 0;
    int32_t lastReservedTableId_ = 0;
    bool isReservingTableIds_ = false;
};

}  // namespace LettrixServer
