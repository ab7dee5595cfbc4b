// The queue the nodes share: searches that found no partner on their own node in time, taken by
// the oldest search of another node, or given back for a computer player.
#include "server/Nodes.h"

#include "server/Accounts.h"
#include "server/GameServer.h"
#include "server/Matchmaking.h"
#include "server/NodeText.h"
#include "server/Offload.h"
#include "server/ServerLog.h"
#include "server/Session.h"

#include "protocol/ProtocolError.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <random>

namespace LettrixServer {

using namespace LettrixGame;
using namespace NodeText;

void Nodes::Unshare(int32_t accountId) {
    if (shared_.erase(accountId) == 0) return;
    asio::post(worker_, [this, accountId] {
        try {
            const bool isWithdrawn =
                !db_->Exec("DELETE FROM match_queue WHERE account_id = $1 AND node = $2 RETURNING 1",
                           {std::to_string(accountId), std::to_string(id_)})
                     .empty();
            // Taken by another node a moment before: the player plays at that node's table, so a
            // search it has just asked for here is dropped rather than paired a second time.
            if (!isWithdrawn) {
                context_.Hub().Post([this, accountId] { context_.matchmaking->RemoveFromQueue(accountId); });
            }
        } catch (const StoreError& error) {
            LogWarning("node {}: the shared search of account {} not withdrawn: {}", id_, accountId, error.what());
        }
    });
}

void Nodes::MatchTick() {
    matchTimer_->expires_after(Seconds(0.25));
    matchTimer_->async_wait([this](const std::error_code& error) {
        if (error || context_.isShuttingDown) return;
        if (!isMatching_) {
            isMatching_ = true;
            asio::co_spawn(context_.Hub().Io(), MatchShared(), asio::detached);
        }
        MatchTick();
    });
}

namespace {

int64_t UnixMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// When a search began, in Unix milliseconds: the shared queue's order across nodes.
int64_t SinceMilliseconds(SteadyTime now, int64_t nowMs, SteadyTime since) {
    return nowMs - std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
}

}  // namespace

void Nodes::ShareWaiting(SteadyTime now, int64_t nowMs) {
    const auto waiting = context_.matchmaking->TakeWaiting(now - Seconds(context_.config.sharedQueueAfterSeconds));
    for (const auto& [accountId, tableType, since] : waiting) {
        if (!context_.accounts->SessionOf(accountId)) continue;
        shared_[accountId] = SharedSearch{tableType, since};
        const std::vector<NodeDb::Param> row{std::to_string(accountId), std::to_string(id_), std::to_string(tableType),
                                             std::to_string(SinceMilliseconds(now, nowMs, since))};
        asio::post(worker_, [this, row] {
            try {
                db_->Exec(
                    "INSERT INTO match_queue (account_id, node, game_type, since) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (account_id) DO UPDATE SET node = excluded.node, game_type = "
                    "excluded.game_type, since = excluded.since",
                    row);
            } catch (const StoreError& error) {
                LogWarning("node {}: a search not shared: {}", id_, error.what());
            }
        });
    }
}

std::function<Nodes::SharedTake()> Nodes::TakeWork(int32_t accountId, int32_t tableType, int64_t sinceMs, bool isDue) {
    // The search's own row is taken first, so that of two nodes trying at once only one pairs it;
    // only younger searches are taken, so two nodes never take each other's.
    return [this, me = std::to_string(id_), account = std::to_string(accountId), mySince = std::to_string(sinceMs),
            tableType, isDue]() {
        SharedTake result;
        try {
            db_->Exec("BEGIN");
            const bool isOurs =
                !db_->Exec("DELETE FROM match_queue WHERE account_id = $1 AND node = $2 RETURNING 1", {account, me})
                     .empty();
            if (!isOurs || isDue) {
                db_->Exec("COMMIT");
                result.isTaken = !isOurs;
                return result;
            }
            const auto partner = db_->Exec(
                "SELECT account_id, node FROM match_queue WHERE game_type = $1 AND node <> $2 AND node IN "
                "(SELECT id FROM nodes WHERE lease_until > now()) AND (since, account_id) > ($3, $4) "
                "ORDER BY since, account_id LIMIT 1 FOR UPDATE SKIP LOCKED",
                {std::to_string(tableType), me, mySince, account});
            if (partner.empty()) {
                db_->Exec("ROLLBACK");
                return result;
            }
            db_->Exec("DELETE FROM match_queue WHERE account_id = $1", {partner[0][0]});
            db_->Exec("COMMIT");
            result.partner = static_cast<int32_t>(Int(partner[0][0]));
            result.partnerNode = static_cast<int32_t>(Int(partner[0][1]));
        } catch (const StoreError& error) {
            LogWarning("node {}: the shared queue not read: {}", id_, error.what());
            try {
                db_->Exec("ROLLBACK");
            } catch (const StoreError&) {}
        }
        return result;
    };
}

void Nodes::PairShared(int32_t accountId, int32_t tableType, int32_t partner, int32_t partnerNode) {
    const SessionPtr session = context_.accounts->SessionOf(accountId);
    const SessionPtr relay = RelayFor(partner, partnerNode);
    std::mt19937 coin(std::random_device{}());
    context_.matchmaking->FormTable(tableType, {accountId, partner}, {session, relay},
                                    std::uniform_int_distribution<int>(0, 1)(coin), std::nullopt);
    if (const Seating* seating = context_.matchmaking->SeatingOf(partner)) {
        // Before the table's first message to the partner: its node then knows where it plays.
        outbox_->Push(partnerNode, "T " + std::to_string(partner) + " " + std::to_string(seating->tableId));
    }
}

asio::awaitable<void> Nodes::MatchShared() {
    const ServerConfig& config = context_.config;
    const SteadyTime now = ServerContext::Now();
    const int64_t nowMs = UnixMilliseconds();
    ShareWaiting(now, nowMs);
    std::vector<std::pair<SteadyTime, int32_t>> oldestFirst;
    for (const auto& [accountId, search] : shared_) oldestFirst.emplace_back(search.since, accountId);
    std::sort(oldestFirst.begin(), oldestFirst.end());
    for (const auto& [since, accountId] : oldestFirst) {
        const auto search = shared_.find(accountId);
        if (search == shared_.end()) continue;
        const int32_t tableType = search->second.tableType;
        if (!context_.accounts->SessionOf(accountId)) {
            Unshare(accountId);
            continue;
        }
        const double waited = std::chrono::duration<double>(now - since).count();
        const bool isDue = waited >= (config.botsEnabled ? config.botAfterSeconds : config.tableNotFoundSeconds);
        std::function<SharedTake()> take = TakeWork(accountId, tableType, SinceMilliseconds(now, nowMs, since), isDue);
        const SharedTake found = co_await RunOn(worker_.get_executor(), std::move(take));
        if (!shared_.contains(accountId)) continue;  // withdrawn meanwhile
        if (found.isTaken) {
            shared_.erase(accountId);  // another node has paired it: its table's message is on its way
            continue;
        }
        if (isDue) {
            // Nobody elsewhere either: back to this node's queue, where the wait is already over.
            shared_.erase(accountId);
            context_.matchmaking->Enqueue(accountId, tableType, since);
            continue;
        }
        if (found.partner == 0) continue;
        shared_.erase(accountId);
        co_await context_.accounts->FindOrLoad(found.partner);
        PairShared(accountId, tableType, found.partner, found.partnerNode);
    }
    isMatching_ = false;
}

void Nodes::OnTakenElsewhere(int32_t node, int32_t accountId, int32_t tableId) {
    shared_.erase(accountId);
    const SessionPtr session = context_.accounts->SessionOf(accountId);
    if (!session) {
        outbox_->Push(node, "U " + std::to_string(accountId));  // nobody here to play the seat
        return;
    }
    followed_[accountId] = Followed{tableId, node};
    session->SetOnGameScreen(true);
}

}  // namespace LettrixServer
