// The game's core: the parts, loading, sessions and their shards, the request dispatch, timers
// and shutdown.
#include "server/GameServer.h"

#include "server/Accounts.h"
#include "server/ComputerPlayers.h"
#include "server/Matchmaking.h"
#include "server/Nodes.h"
#include "server/ServerLog.h"
#include "server/Session.h"
#include "server/Social.h"
#include "server/Tables.h"

#include <unistd.h>

namespace LettrixServer {

using namespace std::chrono_literals;
using namespace LettrixGame;

namespace {

// Builds the game's parts, takes in connections and brings each request to the part and thread
// that own its data. Shard 0 is the hub, with the accounts, matchmaking, social part and
// connection counts; each shard has its own tables, sessions and timers. A new socket gets a home
// shard, is counted or refused on the hub and starts back home; its requests pass through Handle
// to Route, which awaits the handler on the owning shard. Work for another shard is posted to its
// loop. Load comes before the timers, and Shutdown sets a flag that the other paths check.
constexpr auto tickPeriod = 50ms;
constexpr auto slowTickPeriod = 1s;

// Sorts a request type at compile time into the group Handle books its duration under. A type not
// named here lands in Other, so a new request compiles without a change but isn't timed
// separately.
template <typename Request>
constexpr RequestKind KindOf() {
    if constexpr (std::is_same_v<Request, PlayerMoveRequest>) return RequestKind::Move;
    if constexpr (std::is_same_v<Request, AuthByHashRequest> || std::is_same_v<Request, AuthByMailRequest>)
        return RequestKind::SignIn;
    if constexpr (std::is_same_v<Request, AutoregRequest> || std::is_same_v<Request, RegByMailRequest>)
        return RequestKind::Register;
    return RequestKind::Other;
}

}  // namespace

// The parts get a reference to the context before its pointers to them are filled in, so a part's
// constructor must not reach for another part. Entry k of tables_, context_.tables and
// shardStates_ belongs to shard k, and the code below indexes them that way.
GameServer::GameServer(const ServerConfig& config, const Dictionary& dictionary, StoreWorker& store, Shards& shards,
                       ServerMetrics& metrics, std::vector<std::u16string> botNames)
    : context_(config, dictionary, store, shards, metrics) {
    accounts_ = std::make_unique<Accounts>(context_);
    matchmaking_ = std::make_unique<Matchmaking>(context_);
    social_ = std::make_unique<Social>(context_);
    computerPlayers_ = std::make_unique<ComputerPlayers>(config, dictionary, std::move(botNames));
    context_.accounts = accounts_.get();
    context_.matchmaking = matchmaking_.get();
    context_.social = social_.get();
    context_.computerPlayers = computerPlayers_.get();
    for (int k = 0; k < shards.Count(); ++k) {
        tables_.push_back(std::make_unique<Tables>(context_, shards.At(k)));
        context_.tables.push_back(tables_.back().get());
        shardStates_.push_back(std::make_unique<ShardState>(shards.At(k).Io()));
    }
}

GameServer::~GameServer() = default;

HttpBackend& GameServer::Http() {
    return *accounts_;
}

// Touches hub data and the tables of all shards directly, without Post, so it must run before the
// shard loops serve anything.
void GameServer::Load(StoreSnapshot snapshot, int32_t firstTableId, int32_t reservedTableIds) {
    accounts_->Load(snapshot);
    social_->Load(snapshot);
    matchmaking_->SetTableIds(firstTableId, reservedTableIds);
    std::size_t restored = 0;
    for (const TableCheckpoint& checkpoint : snapshot.tables) {
        if (!context_.TablesOf(checkpoint.id).Restore(checkpoint)) {
            LogError("table {}: checkpoint is damaged; dropped", checkpoint.id);
            context_.store.Submit([id = checkpoint.id](Store& s) { s.DeleteCheckpoint(id); }, nullptr);
            continue;
        }
        ++restored;
        const std::array<int32_t, 2> players{checkpoint.player0, checkpoint.player1};
        for (std::size_t seat = 0; seat < 2; ++seat) {
            // Only a positive number is an account to seat. With players 12 and -3, account 12 is
            // seated against -3 and the second pass does nothing.
            if (players[seat] > 0) matchmaking_->Seated(players[seat], Seating{checkpoint.id, players[1 - seat], true});
        }
    }
    LogInfo("loaded {} accounts, {} friendships, {} running tables; {} network threads", accounts_->Count(),
            snapshot.friendships.size(), restored, context_.shards.Count());
}

void GameServer::StartTimers() {
    for (int k = 0; k < context_.shards.Count(); ++k) {
        ShardState& state = *shardStates_[static_cast<std::size_t>(k)];
        Repeat(state.tick, tickPeriod, &GameServer::Tick, k);
        Repeat(state.slowTick, slowTickPeriod, &GameServer::SlowTick, k);
    }
}

// Runs tick when the timer fires, then arms the timer again. The next wait starts after the tick
// has ended, so a 20 ms tick with a 50 ms period comes about every 70 ms and late ticks don't pile
// up. The timer and the server must outlive the wait.
void GameServer::Repeat(asio::steady_timer& timer, std::chrono::steady_clock::duration period,
                        void (GameServer::*tick)(int), int shard) {
    timer.expires_after(period);
    timer.async_wait([this, &timer, period, tick, shard](const std::error_code& error) {
        // A cancelled wait reports an error; the flag catches a handler that was already queued
        // when the cancel came.
        if (error || context_.isShuttingDown) return;
        (this->*tick)(shard);
        Repeat(timer, period, tick, shard);
    });
}

void GameServer::Tick(int shard) {
    const SteadyTime now = ServerContext::Now();
    if (shard == 0) {
        matchmaking_->Tick(now);
        social_->Tick(now);
    }
    tables_[static_cast<std::size_t>(shard)]->Tick(now);
}

void GameServer::SlowTick(int shard) {
    const SteadyTime now = ServerContext::Now();
    const ServerConfig& config = context_.config;
    // Gathered first, because closing a session can lead to OnSessionClosed, which erases from the
    // set being walked.
    std::vector<SessionPtr> expired;
    for (const SessionPtr& session : shardStates_[static_cast<std::size_t>(shard)]->sessions) {
        const double connected = std::chrono::duration<double>(now - session->ConnectedAt()).count();
        const double quiet = std::chrono::duration<double>(now - session->LastFrameAt()).count();
        // The sign-in limit counts from the connection, so frames sent meanwhile don't extend it;
        // the idle limit counts from the last frame and holds for signed-in sessions too.
        if ((!session->IsSignedIn() && connected >= config.signInTimeoutSeconds) || quiet >= config.idleTimeoutSeconds)
            expired.push_back(session);
    }
    for (const SessionPtr& session : expired) {
        LogInfo("session {}: timed out (account {})", session->Id(), session->AccountId());
        session->Close();
    }
    if (shard == 0) {
        accounts_->Prune(now);
        social_->Prune(now);
        ReadAcceptedWords();
    }
}

// The operator accepts words from the command line, into the store: they reach the move check
// within a slow tick. One read at a time.
void GameServer::ReadAcceptedWords() {
    // exchange returns the old value: true means the last read is still under way, so this tick
    // skips it. The callback clears the flag whatever its argument says, which lets a later tick
    // try again after a failure.
    if (isReadingAcceptedWords_.exchange(true)) return;
    AcceptedWords& accepted = context_.dictionary.Accepted();
    context_.store.Submit([&accepted](Store& store) { accepted.ReplaceFromStore(store.AcceptedWords()); },
                          [this](bool) { isReadingAcceptedWords_ = false; });
}

void GameServer::Shutdown() {
    // Set before the posts, so that ticks, new sessions and requests handled from now on see it
    // and back out.
    context_.isShuttingDown = true;
    for (int k = 0; k < context_.shards.Count(); ++k) {
        Shard& shard = context_.shards.At(k);
        shard.Post([this, k, &shard] {
            ShardState& state = *shardStates_[static_cast<std::size_t>(k)];
            state.tick.cancel();
            state.slowTick.cancel();
            tables_[static_cast<std::size_t>(k)]->Shutdown();
            // A copy, since closing can erase from state.sessions during the loop.
            const std::vector<SessionPtr> open(state.sessions.begin(), state.sessions.end());
            for (const SessionPtr& session : open) session->Close();
            // Let the closing sessions' last work finish, then stop.
            shard.Post([&shard] { shard.Io().stop(); });
        });
    }
}

void GameServer::OnAccepted(asio::ip::tcp::socket socket, asio::ssl::context* tls, Shard& listener) {
    // Connections take the shards in turn, whichever listener the kernel gave them to, the hub
    // somewhat less often than the others (it also runs the accounts, matchmaking and the HTTP
    // side, a small part of the work next to the sessions' own): a round of 5N - 1 connections
    // is five passes over the other shards, the hub at the end of the first four. (Half as many
    // for the hub left the other thread of two at 1.6 times the hub's load when 20,000 moves a
    // second were played.) The turn is the one thing the listeners share; a connection whose
    // turn names another shard is handed over to it.
    const int count = context_.shards.Count();
    constexpr int hubPasses = 4;
    const int round = count * (hubPasses + 1) - 1;
    // The remainder is taken in 64 bits, so it fits an int however long the counter has run.
    // Relaxed order is enough, as no other data depends on the counter.
    const int turn = static_cast<int>(nextTurn_.fetch_add(1, std::memory_order_relaxed) % static_cast<uint64_t>(round));
    // With 3 shards a round is 14 turns. Turns 0 to 11 give places 0, 1, 2 four times, which are
    // shards 1, 2 and the hub; turns 12 and 13 give places 0 and 1, shards 1 and 2. The hub gets 4
    // connections and the others 5 each.
    const int place = turn < count * hubPasses ? turn % count : turn - count * hubPasses;
    Shard* home = &context_.shards.At(count == 1 || place == count - 1 ? 0 : 1 + place);
    if (home == &listener) {
        OpenSession(std::move(socket), tls, listener);
        return;
    }
    // The socket moves to its shard's loop.
    std::error_code error;
    // Read before the release, after which the socket has no endpoint to ask for. On an error here
    // the socket's destructor closes the connection.
    const auto protocol = socket.local_endpoint(error).protocol();
    if (error) return;
    // From here the descriptor is a bare number without an owner until assign succeeds on the new
    // loop, hence the close by hand when that fails.
    const auto descriptor = socket.release(error);
    if (error) return;
    home->Post([this, home, protocol, descriptor, tls] {
        std::error_code ignored;
        asio::ip::tcp::socket moved(home->Io());
        moved.assign(protocol, descriptor, ignored);
        if (ignored) {
            ::close(descriptor);
            return;
        }
        OpenSession(std::move(moved), tls, *home);
    });
}

void GameServer::OpenSession(asio::ip::tcp::socket socket, asio::ssl::context* tls, Shard& shard) {
    const uint64_t id = nextSessionId_.fetch_add(1, std::memory_order_relaxed);
    auto session = std::make_shared<Session>(std::move(socket), tls, *this, shard, context_.config, id);
    // The counts and limits are the hub's; it starts the session on its shard or refuses it.
    context_.Hub().Post([this, session] { OnSessionOpened(session); });
}

// Runs on the hub, so the counts need no lock. They go up here and not on the home shard, so the
// next connection is measured against them even when this one hasn't started yet.
void GameServer::OnSessionOpened(const SessionPtr& session) {
    const ServerConfig& config = context_.config;
    // Indexing creates an entry of 0 for a new address; the refusals below remove it again, so
    // refused addresses don't fill the map.
    uint32_t& fromAddress = connectionsByAddress_[session->RemoteAddress()];
    const bool isLimited = config.limitLoopback || !session->IsLoopback();
    if (context_.isShuttingDown) {
        if (fromAddress == 0) connectionsByAddress_.erase(session->RemoteAddress());
        session->Home().Post([session] { session->Close(); });
        return;
    }
    // This connection isn't counted yet, hence >=: with a limit of 8 per address, the eighth finds
    // 7 and passes, the ninth finds 8 and is refused.
    if (connections_ >= config.maxConnections || (isLimited && fromAddress >= config.maxConnectionsPerAddress)) {
        LogWarning("session {}: too many connections (from {}); refused", session->Id(), session->RemoteAddress());
        if (fromAddress == 0) connectionsByAddress_.erase(session->RemoteAddress());
        session->Home().Post([session] { session->Close(); });
        return;
    }
    ++fromAddress;
    ++connections_;
    Shard& shard = session->Home();
    shard.Post([this, session, &shard] {
        // Inserted before Start, since OnSessionClosed takes a session missing from the set for
        // one that was never counted.
        shardStates_[static_cast<std::size_t>(shard.Index())]->sessions.insert(session);
        context_.metrics.Shard(shard.Index()).connections.Add(1);
        session->Start();
    });
}

// Runs on the session's home shard, which owns the set. A second call for the same session finds
// nothing to erase and stops, so the counts go down only once.
void GameServer::OnSessionClosed(const SessionPtr& session) {
    Shard& shard = session->Home();
    // A refused connection was never counted.
    if (shardStates_[static_cast<std::size_t>(shard.Index())]->sessions.erase(session) == 0) return;
    context_.metrics.Shard(shard.Index()).connections.Add(-1);
    context_.Hub().Post([this, session] {
        const auto found = connectionsByAddress_.find(session->RemoteAddress());
        if (found != connectionsByAddress_.end() && --found->second == 0) connectionsByAddress_.erase(found);
        --connections_;
        if (!context_.isShuttingDown) accounts_->LeaveAccount(session);
    });
}

// The request is held by reference, so the caller must keep it alive until this coroutine ends,
// across the waits on other shards.
asio::awaitable<void> GameServer::Handle(SessionPtr session, const Request& request) {
    if (context_.isShuttingDown || !session->IsOpen()) co_return;
    const PacketTypeID id = IdOf(request);
    const bool isServedBeforeSignIn = id == PACKET_CHECK_CLIENT_VERSION || id == PACKET_AUTOREG ||
                                      id == PACKET_AUTH_BY_HASH || id == PACKET_AUTH_BY_PASS || id == PACKET_PING ||
                                      id == PACKET_REG_BY_MAIL || id == PACKET_FIND_GAME ||
                                      id == PACKET_GET_AVATAR_HASH;
    if (!session->IsSignedIn() && !isServedBeforeSignIn) {
        session->CountRefused("request before sign-in dropped");
        co_return;
    }
    const SteadyTime started = ServerContext::Now();
    // The lambda is a temporary that lives to the end of this full expression, and its coroutine
    // reads the captures through it. Awaiting in the same statement keeps it alive; storing the
    // awaitable and awaiting it later would leave it dangling.
    const RequestKind kind = co_await std::visit(
        [&](const auto& body) -> asio::awaitable<RequestKind> {
            co_await Route(session, body);
            co_return KindOf<std::decay_t<decltype(body)>>();
        },
        request);
    // The time includes waiting for another shard but is booked to the session's home shard.
    // Dropped requests, and those whose handler throws, aren't counted.
    context_.metrics.Shard(session->Home().Index())
        .requests[static_cast<std::size_t>(kind)]
        .Observe(ServerContext::Now() - started);
}

// Picks the handler at compile time. The last branch takes the types not named before it and reads
// tableID, so a new request without that field fails to compile until it gets a branch of its own.
template <typename Request>
asio::awaitable<void> GameServer::Route(SessionPtr session, const Request& request) {
    Shard& hub = context_.Hub();
    if constexpr (std::is_same_v<Request, PingRequest>) {
        // Unanswered before sign-in: the app then rebuilds its connection and signs in.
        if (session->IsSignedIn()) session->Send(PingMessage{});
    } else if constexpr (std::is_same_v<Request, CheckClientVersionRequest>) {
        session->Send(CheckClientVersionMessage{
            static_cast<uint8_t>(request.version >= context_.config.minClientVersion ? 0 : 1)});
    } else if constexpr (std::is_same_v<Request, CheckWordRequest>) {
        // The app has no "accepted" form of this answer, so only an unknown word is answered.
        if (!context_.dictionary.CheckList().Contains(request.wrd)) session->Send(CheckWordMessage{0});
    } else if constexpr (std::is_same_v<Request, AutoregRequest> || std::is_same_v<Request, AuthByHashRequest> ||
                         std::is_same_v<Request, AuthByMailRequest> || std::is_same_v<Request, RegByMailRequest> ||
                         std::is_same_v<Request, ChangePlayerNameRequest> ||
                         std::is_same_v<Request, GetAvatarHashRequest> || std::is_same_v<Request, AddNewWordRequest>) {
        co_await hub.Await(accounts_->On(session, request));
    } else if constexpr (std::is_same_v<Request, FindGameRequest> || std::is_same_v<Request, DeleteRequestRequest>) {
        co_await hub.Await(matchmaking_->On(session, request));
    } else if constexpr (std::is_same_v<Request, FriendsGetRequest> || std::is_same_v<Request, InviteFriendRequest> ||
                         std::is_same_v<Request, AddFriendWithMailRequest> ||
                         std::is_same_v<Request, RemoveFriendRequest> ||
                         std::is_same_v<Request, PlayWithFriendRequest> || std::is_same_v<Request, AddLikeRequest>) {
        co_await hub.Await(social_->On(session, request));
    } else if constexpr (std::is_same_v<Request, UserWantRevengeRequest>) {
        // The request names no table: the hub's seating plan says where the account sits.
        const int32_t accountId = session->AccountId();
        // The seating is read on the hub, which owns it; just a shard number comes back, or -1
        // when the account has no seat.
        const int shard = co_await hub.Call([this, accountId] {
            const Seating* seating = matchmaking_->SeatingOf(accountId);
            return seating ? context_.shards.OfTable(seating->tableId) : -1;
        });
        if (shard < 0 && context_.nodes) {
            // Perhaps at a table of another node.
            auto forward = context_.nodes->Forward(session, 0, Request(request));
            auto forwarded = asio::co_spawn(hub.Io(), std::move(forward), asio::use_awaitable);
            if (co_await std::move(forwarded)) co_return;
        }
        // Without a seat the request goes to the tables of the session's own shard, so -1 is never
        // used as an index.
        const int at = shard >= 0 ? shard : session->Home().Index();
        co_await context_.shards.At(at).Await(tables_[static_cast<std::size_t>(at)]->On(session, request));
    } else {
        // Moves, surrenders, rejoins and the move clock name their table: its shard takes them,
        // or, with several nodes, the node that owns it.
        if (context_.nodes) {
            // Forward gets its own copy of the request. The tables of this node are used only when
            // it returns false.
            auto forward = context_.nodes->Forward(session, request.tableID, Request(request));
            auto forwarded = asio::co_spawn(hub.Io(), std::move(forward), asio::use_awaitable);
            if (co_await std::move(forwarded)) co_return;
        }
        const int at = context_.shards.OfTable(request.tableID);
        co_await context_.shards.At(at).Await(tables_[static_cast<std::size_t>(at)]->On(session, request));
    }
}

}  // namespace LettrixServer
