// This node among several on one PostgreSQL database, on the hub: its row in the node table
// with a lease renewed by heartbeats, the leases of the others (a node whose lease ended is taken
// for dead and its presence dropped), presence (which node holds each signed-in account's
// session, with the epoch of that sign-in), the bus messages of the other nodes, and accounts
// read from the store when this node has not seen them yet. The database work runs on the node
// worker, one thread with its own connection, never on a network thread.
#pragma once
#include "server/Bus.h"
#include "server/NodeDb.h"
#include "server/ServerContext.h"

#include "protocol/Codec.h"

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace LettrixServer {

class GameServer;

class Nodes {
public:
    // Takes a row in the node table; its number. Throws StoreError.
    static int32_t Join(const std::string& uri, double leaseSeconds);
    Nodes(GameServer& game, ServerContext& context, std::string uri, std::shared_ptr<BusOutbox> outbox, int32_t id);
    ~Nodes();
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;

    // Before the shards run: renews the lease taken at Join, reads who is signed in on the live
    // nodes and starts listening. Throws StoreError when the database cannot be reached or the
    // lease ended while the node was loading.
    void Start();
    // On the hub once the shards run: the heartbeats.
    void StartTimers();
    // After the shards have stopped: this node's row and its presence go, the others are told.
    void Stop();
    int32_t Id() const { return id_; }

    // On the hub, from the accounts: a session signed in to an account, or let it go. The sign-in
    // returns once the store has numbered it, so a sign-in its player makes after hearing back is
    // the later one on every node.
    asio::awaitable<void> OnSignedIn(SessionPtr session, int32_t accountId);
    void OnSignedOut(int32_t accountId, const SessionPtr& session);
    // Signed in on another node.
    bool IsOnlineElsewhere(int32_t accountId) const;
    // Sends the frame to the account's session on another node; false when this node knows of
    // none (the frame then still goes where the store's presence says, if anywhere).
    bool Deliver(int32_t accountId, std::vector<uint8_t> frame);

    // On the hub: a table request of a session here; true when it went to the node that owns
    // the table (the answers come back to the session the same way). Table 0: the table the
    // session's account plays at on another node, for the rematch answer, which names none.
    asio::awaitable<bool> Forward(SessionPtr session, int32_t tableId, LettrixGame::Request request);

    // On the hub: a request about the other account, run at the node where that account is
    // signed in (answering an invitation to play made there); false when it is signed in nowhere else.
    bool ForwardToNodeOf(int32_t otherAccountId, const SessionPtr& session, const LettrixGame::Request& request);
    // On the hub, from matchmaking: the account leaves its table at another node for a new game.
    void LeaveRemoteTable(int32_t accountId);

    // On the hub, from matchmaking: the account's search ended here (withdrawn, paired, gone, or
    // asked again); its entry in the shared queue goes.
    void Unshare(int32_t accountId);

    // An account from the store (one this node has not loaded); nullopt when there is none.
    asio::awaitable<std::optional<AccountRecord>> LoadAccount(int32_t id);
    asio::awaitable<std::optional<AccountRecord>> LoadAccountByEmail(std::string email);

private:
    struct Presence {
        int32_t node = 0;
        int64_t epoch = 0;
    };
    // The owner's side of a player on another node: its stand-in session and its requests in order.
    struct Relay {
        SessionPtr session;
        int32_t node = 0;
        std::deque<LettrixGame::Request> queue;
        bool isBusy = false;
    };
    // The player's side: the table its session here plays at on another node.
    struct Followed {
        int32_t tableId = 0;
        int32_t owner = 0;
    };
    // What a shared search found: it was taken by another node meanwhile, it waits on, or a partner.
    struct SharedTake {
        bool isTaken = false;
        int32_t partner = 0;
        int32_t partnerNode = 0;
    };
    // A search of this node's in the shared queue.
    struct SharedSearch {
        int32_t tableType = 1;
        SteadyTime since{};
    };
    struct LocalClaim {
        std::weak_ptr<Session> session;
        int64_t epoch = 0;  // 0 while the store has not yet given it
    };

    void OnMessage(const BusMessage& message);
    void OnSignedInElsewhere(int32_t node, int32_t accountId, int64_t epoch);
    // Closes this node's session of the account: a later sign-in elsewhere won.
    void Kick(int32_t accountId);
    void Release(int32_t accountId, int64_t epoch);
    void Beat();
    void OnLeaseLost();
    void ForgetNode(int32_t node);
    // Tables this node has just claimed from their checkpoints: each on its shard, seated on the hub.
    void AdoptTables(const std::vector<TableCheckpoint>& tables);
    void SendQueued();  // on the worker
    // The owner of a running table, once some live node owns it (0: none, or the table is not running).
    asio::awaitable<int32_t> OwnerOf(int32_t tableId);
    void OnRelayed(int32_t node, int32_t accountId, const std::vector<uint8_t>& packet);
    // Sends the account's request to the node, to be run there on its stand-in session.
    void SendRelayed(int32_t node, int32_t accountId, const LettrixGame::Request& request);
    asio::awaitable<void> RunRelayed(int32_t accountId);
    void DropRelay(int32_t accountId, int32_t node);
    // The stand-in session of a player on the node, made when there is none for that node.
    SessionPtr RelayFor(int32_t accountId, int32_t node);
    // Searches that waited here too long go to the shared queue; the oldest shared ones take a
    // younger partner of another node, or go back to the local queue for a computer player.
    void MatchTick();
    asio::awaitable<void> MatchShared();
    void ShareWaiting(SteadyTime now, int64_t nowMs);
    std::function<SharedTake()> TakeWork(int32_t accountId, int32_t tableType, int64_t sinceMs, bool isDue);
    void PairShared(int32_t accountId, int32_t tableType, int32_t partner, int32_t partnerNode);
    void OnTakenElsewhere(int32_t node, int32_t accountId, int32_t tableId);
    // On the worker: this node's share of the tables no live node owns.
    std::vector<TableCheckpoint> ClaimTables();

    GameServer& game_;
    ServerContext& context_;
    std::string uri_;
    std::shared_ptr<BusOutbox> outbox_;
    asio::thread_pool worker_{1};
    std::unique_ptr<NodeDb> db_;  // the worker's
    std::unique_ptr<BusListener> listener_;
    std::unique_ptr<asio::steady_timer> heartbeat_;
    std::unique_ptr<asio::steady_timer> matchTimer_;
    bool isMatching_ = false;
    std::unordered_map<int32_t, SharedSearch> shared_;  // by account
    int32_t id_ = 0;

    std::unordered_map<int32_t, Presence> elsewhere_;  // accounts signed in on other nodes
    std::unordered_map<int32_t, LocalClaim> mine_;     // accounts signed in here
    std::unordered_map<int32_t, Relay> relays_;        // by account: players of this node's tables elsewhere
    std::unordered_map<int32_t, Followed> followed_;   // by account: players here at other nodes' tables
    uint64_t nextRelayId_ = uint64_t{1} << 48;
};

}  // namespace LettrixServer
