// The tables of one shard and their moves, on that shard's thread: installing a formed table,
// the moves and their echoes, the end test, the move clock, computer moves, the end of a game,
// rematches, rejoining and the late answers about finished tables. A seat's session may live on
// another shard: its messages are posted there, in order. What the hub must know (the seating
// plan, experience) is posted to it or asked of it.
#pragma once
#include "server/LiveTable.h"
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include <asio/awaitable.hpp>

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace LettrixServer {

class Tables {
public:
    Tables(ServerContext& context, Shard& shard);

    // A table formed on the hub: it starts here, and each human seat gets its start message.
    void Install(std::unique_ptr<LiveTable> table, std::array<std::optional<LettrixGame::FindGameMessage>, 2> starts);
    // A checkpointed table at start: a fresh clock, no session at either seat. False when damaged.
    bool Restore(const TableCheckpoint& checkpoint);
    std::size_t Count() const { return tables_.size(); }

    // Before the account's new game: its running table is given up, a finished one left.
    void LeaveTableFor(int32_t accountId, int32_t tableId);
    // The account's session is gone (closed, or signed in elsewhere): its seat is let go.
    void SessionLeft(int32_t accountId, int32_t tableId, const SessionPtr& session);

    // Move clocks, computer moves, abandoned seats, rematch windows.
    void Tick(SteadyTime now);
    // Checkpoints every running table (a clean stop).
    void Shutdown();
    // Several nodes: this node lost its lease and other nodes own its tables now; they are let
    // go without another write.
    void DropAll();

    asio::awaitable<void> On(SessionPtr session, const LettrixGame::PlayerMoveRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::UserFoldRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::UserWantRevengeRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::TableReconnectRequest& request);
    asio::awaitable<void> On(SessionPtr session, const LettrixGame::GetMoveTimeRequest& request);

private:
    // The opponent as the rejoin message shows it, from the hub.
    struct OpponentCard {
        std::u16string name;
        int32_t exp = 0;
        int32_t likes = 0;
        bool isLiked = false;
    };

    LiveTable* FindTable(int32_t tableId);
    LiveTable* TableOf(int32_t accountId);
    void Place(std::unique_ptr<LiveTable> table);
    void LeaveFinishedTable(LiveTable& table, int seat);
    LettrixGame::FullTableInfoMessage FullTableInfo(const LiveTable& table, int seat, const OpponentCard& card) const;
    void Broadcast(LiveTable& table, const AppliedMove& move, int moverSeat);
    // Every move (a player's, a forced skip, a computer player's) is taken here: the clock
    // restarts for the seat to move, the table is checkpointed and the move echoed, then the end
    // test. In strict mode (checkpoint_before_echo) the echo waits for the checkpoint's commit.
    void PlayMove(LiveTable& table, GameTable next, const AppliedMove& move, int moverSeat);
    void Announce(LiveTable& table, const AppliedMove& move, int moverSeat);  // echo, then the end test
    asio::awaitable<void> SaveThenAnnounce(int32_t tableId, GameTable next, AppliedMove move, int moverSeat);
    void AfterMove(LiveTable& table);
    void StartEndTest(LiveTable& table);
    void ScheduleBot(LiveTable& table);
    void PlayBotMove(int32_t tableId);
    void EndGame(LiveTable& table, const GameEnding& ending);
    asio::awaitable<void> StoreEnding(int32_t tableId, GameEnding ending);
    void Rematch(int32_t tableId);
    static TableCheckpoint CheckpointOf(const LiveTable& table, const GameTable& game);
    void Checkpoint(const LiveTable& table);
    void CloseTable(int32_t tableId);
    void TellHubLeft(int32_t accountId, int32_t tableId);
    // The result of a finished table for the account: memory first, then the store's history.
    asio::awaitable<std::optional<int32_t>> FinishedResult(int32_t tableId, int32_t accountId);
    // PACKET_END_GAME with the account's experience as the hub holds it.
    asio::awaitable<void> SendEndGame(SessionPtr session, int32_t result);

    ServerContext& context_;
    Shard& shard_;
    const ServerConfig& config_;
    const Dictionary& dictionary_;
    StoreWorker& store_;
    ShardMetrics& metrics_;
    std::mt19937_64 random_;
    std::unordered_map<int32_t, std::unique_ptr<LiveTable>> tables_;
    std::unordered_set<int32_t> botTables_;  // the tables with a computer player's seat
    std::unordered_map<int32_t, int32_t> tableOfAccount_;  // the accounts seated at this shard's tables
    uint64_t ticks_ = 0;
};

}  // namespace LettrixServer
