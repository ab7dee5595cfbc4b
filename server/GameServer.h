// The game: the sessions of every shard and the one dispatch of their requests to the parts that
// own what each request is about — accounts and sign-in, matchmaking, the social requests (all on
// the hub), a table's moves (on that table's shard) — plus the timers, loading and shutdown.
// A session's requests take effect in arrival order: its reader waits for each request's
// handler, on whichever shard that runs, before it takes the next.
#pragma once
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LettrixServer {

class HttpBackend;

class GameServer {
public:
    GameServer(const ServerConfig& config, const Dictionary& dictionary, StoreWorker& store, Shards& shards,
               ServerMetrics& metrics, std::vector<std::u16string> botNames);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Takes the store's contents (accounts, relations, running tables) at start, before the shards run.
    void Load(StoreSnapshot snapshot, int32_t firstTableId, int32_t reservedTableIds);
    void StartTimers();
    // On the hub: every shard checkpoints its running tables, closes its sessions and stops.
    void Shutdown();

    // On the shard whose listener accepted the connection (every network thread listens on the
    // game's ports): the connection goes to the shard whose turn it is.
    void OnAccepted(asio::ip::tcp::socket socket, asio::ssl::context* tls, Shard& listener);
    // On the session's shard.
    void OnSessionClosed(const SessionPtr& session);
    asio::awaitable<void> Handle(SessionPtr session, const LettrixGame::Request& request);

    HttpBackend& Http();
    ServerContext& Context() { return context_; }

private:
    void ReadAcceptedWords();
    std::atomic<bool> isReadingAcceptedWords_{false};

    struct ShardState {
        std::unordered_set<SessionPtr> sessions;
        asio::steady_timer tick;
        asio::steady_timer slowTick;
        explicit ShardState(asio::io_context& io) : tick(io), slowTick(io) {}
    };

    // Each request goes to the part that owns it, on that part's thread.
    template <typename Request>
    asio::awaitable<void> Route(SessionPtr session, const Request& request);
    // On the shard that will own the session.
    void OpenSession(asio::ip::tcp::socket socket, asio::ssl::context* tls, Shard& shard);
    // On the hub.
    void OnSessionOpened(const SessionPtr& session);
    // Runs tick for the shard every period on the shard's thread until shutdown.
    void Repeat(asio::steady_timer& timer, std::chrono::steady_clock::duration period, void (GameServer::*tick)(int),
                int shard);
    void Tick(int shard);
    void SlowTick(int shard);

    ServerContext context_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<Matchmaking> matchmaking_;
    std::unique_ptr<Social> social_;
    std::unique_ptr<ComputerPlayers> computerPlayers_;
    std::vector<std::unique_ptr<Tables>> tables_;
    std::vector<std::unique_ptr<ShardState>> shardStates_;

    // The hub's: connection counts.
    std::unordered_map<std::string, uint32_t> connectionsByAddress_;
    std::size_t connections_ = 0;
    // Taken by every shard's listener: the next connection's turn and session number.
    std::atomic<uint64_t> nextTurn_{0};
    std::atomic<uint64_t> nextSessionId_{1};
};

}  // namespace LettrixServer
