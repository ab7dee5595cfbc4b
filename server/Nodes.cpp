// The node table, presence and the messages of the other nodes. Bus messages, by kind:
//   S <account> <epoch>   signed in on the sending node (every node)
//   Q <account> <epoch>   that sign-in ended (every node)
//   D <node>              that node's lease ended; its presence is gone (every node)
//   A <account>           the account changed in the store (every node)
//   F+/F- <a> <b>, O+/O- <from> <to>, L <giver> <receiver> <day>   friendships, offers, likes
//   M <account> <frame>   a frame, in hex, for the account's session (its node only)
//   R <account> <packet>  a table request of the account's session there, for the table's owner
//   U <account>           that session is gone (to the table's owner)
//   T <account> <table>   the account's shared search was taken: it plays at the sender's table
//   G <account>           the account leaves its table for a new game (to the table's owner)
#include "server/Nodes.h"

#include "server/NodeText.h"

#include "server/Accounts.h"
#include "server/GameServer.h"
#include "server/Matchmaking.h"
#include "server/Offload.h"
#include "server/ServerLog.h"
#include "server/Session.h"
#include "server/Social.h"
#include "server/Tables.h"

#include "protocol/ProtocolError.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <charconv>
#include <future>
#include <random>
#include <sstream>

namespace LettrixServer {

using namespace LettrixGame;
using namespace NodeText;

namespace {

constexpr const char* accountColumns =
    "SELECT id, name, email, password_hash, encode(token_hash, 'hex'), exp, likes, avatar_status, lang, created_at, "
    "last_seen_at FROM accounts ";

std::optional<AccountRecord> AccountFromRow(const std::vector<NodeDb::Row>& rows) {
    if (rows.size() != 1 || rows[0].size() != 11) return std::nullopt;
    const NodeDb::Row& row = rows[0];
    AccountRecord account;
    account.id = static_cast<int32_t>(Int(row[0]));
    account.name = row[1].value_or("");
    account.email = row[2];
    account.passwordHash = row[3];
    const auto hash = FromHex(row[4].value_or(""));
    if (!hash || hash->size() != account.tokenHash.size()) return std::nullopt;
    std::copy(hash->begin(), hash->end(), account.tokenHash.begin());
    account.exp = static_cast<int32_t>(Int(row[5]));
    account.likes = static_cast<int32_t>(Int(row[6]));
    account.avatarStatus = static_cast<int32_t>(Int(row[7]));
    account.lang = row[8].value_or("");
    account.createdAt = Int(row[9]);
    account.lastSeenAt = Int(row[10]);
    return account;
}

// A text[] literal of values that hold no quote or backslash (channel names and bus payloads,
// made of digits, letters, spaces and the signs above).
std::string TextArray(const std::vector<std::string>& values) {
    std::string text = "{";
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k > 0) text += ",";
        text += "\"" + values[k] + "\"";
    }
    return text + "}";
}

}  // namespace

int32_t Nodes::Join(const std::string& uri, double leaseSeconds) {
    NodeDb db(uri);
    const auto row = db.Exec(
        "INSERT INTO nodes (started_at, lease_until) VALUES ($1, now() + make_interval(secs => $2)) RETURNING id",
        {std::to_string(ServerContext::UnixNow()), std::to_string(leaseSeconds)});
    return static_cast<int32_t>(Int(row.at(0).at(0)));
}

Nodes::Nodes(GameServer& game, ServerContext& context, std::string uri, std::shared_ptr<BusOutbox> outbox, int32_t id)
    : game_(game), context_(context), uri_(std::move(uri)), outbox_(std::move(outbox)), id_(id) {}

Nodes::~Nodes() {
    if (listener_) listener_->Stop();
    worker_.join();
}

void Nodes::Start() {
    db_ = std::make_unique<NodeDb>(uri_);
    // Loading took a while: the lease is renewed before anything else, and a node whose lease
    // has already ended (its tables perhaps taken over meanwhile) does not start on them.
    if (db_->Exec("UPDATE nodes SET lease_until = now() + make_interval(secs => $2) WHERE id = $1 AND lease_until > "
                  "now() RETURNING id",
                  {std::to_string(id_), std::to_string(context_.config.nodeLeaseSeconds)})
            .empty()) {
        throw StoreError("node " + std::to_string(id_) + ": its lease ended while it was starting; start it again");
    }
    // Listening first, so that no sign-in falls between the read below and the first message.
    listener_ = std::make_unique<BusListener>(context_.Hub().Io(), uri_, id_,
                                              [this](const BusMessage& message) { OnMessage(message); });
    listener_->Start();
    const auto signedIn = db_->Exec(
        "SELECT p.account_id, p.node, p.session_epoch FROM presence p JOIN nodes n ON n.id = p.node "
        "WHERE n.lease_until > now() AND p.node <> $1",
        {std::to_string(id_)});
    for (const NodeDb::Row& presence : signedIn) {
        const auto accountId = static_cast<int32_t>(Int(presence[0]));
        const Presence seen{static_cast<int32_t>(Int(presence[1])), Int(presence[2])};
        if (elsewhere_[accountId].epoch < seen.epoch) elsewhere_[accountId] = seen;
    }
    outbox_->Attach(id_, [this] { asio::post(worker_, [this] { SendQueued(); }); });
    LogInfo("node {}: joined; {} accounts signed in on other nodes", id_, elsewhere_.size());
}

void Nodes::StartTimers() {
    heartbeat_ = std::make_unique<asio::steady_timer>(context_.Hub().Io());
    Beat();
    matchTimer_ = std::make_unique<asio::steady_timer>(context_.Hub().Io());
    MatchTick();
}

void Nodes::Stop() {
    if (listener_) listener_->Stop();
    // On the worker, after what it still has queued; the other nodes hear that this one is gone.
    std::promise<void> done;
    asio::post(worker_, [this, &done] {
        SendQueued();
        try {
            db_->Exec(
                "WITH gone AS (DELETE FROM presence WHERE node = $1), searches AS (DELETE FROM match_queue "
                "WHERE node = $1) DELETE FROM nodes WHERE id = $1",
                {std::to_string(id_)});
            db_->Exec("SELECT pg_notify($1, $2)", {BusChannel(), std::to_string(id_) + ".0 D " + std::to_string(id_)});
        } catch (const StoreError& error) {
            LogWarning("node {}: could not leave the node table: {}", id_, error.what());
        }
        outbox_->Attach(id_, nullptr);
        done.set_value();
    });
    done.get_future().wait();
}

void Nodes::SendQueued() {
    const auto notes = outbox_->Take();
    if (notes.empty()) return;
    std::vector<std::string> channels, payloads;
    for (const auto& [channel, payload] : notes) {
        channels.push_back(channel);
        payloads.push_back(payload);
    }
    try {
        db_->Exec("SELECT pg_notify(c, p) FROM unnest($1::text[], $2::text[]) AS t(c, p)",
                  {TextArray(channels), TextArray(payloads)});
    } catch (const StoreError& error) {
        LogError("node {}: {} bus messages not sent: {}", id_, notes.size(), error.what());
    }
}

void Nodes::Beat() {
    const double lease = context_.config.nodeLeaseSeconds;
    heartbeat_->expires_after(Seconds(lease / 3));
    heartbeat_->async_wait([this, lease](const std::error_code& error) {
        if (error || context_.isShuttingDown) return;
        struct Outcome {
            bool isAlive = true;
            std::vector<int32_t> dead;
            std::vector<TableCheckpoint> claimed;
        };
        std::function<Outcome()> beat = [this, lease] {
            Outcome outcome;
            try {
                outcome.isAlive = !db_->Exec(
                                          "UPDATE nodes SET lease_until = now() + make_interval(secs => $2) "
                                          "WHERE id = $1 AND lease_until > now() RETURNING id",
                                          {std::to_string(id_), std::to_string(lease)})
                                       .empty();
                const auto dead = db_->Exec(
                    "WITH dead AS (DELETE FROM nodes WHERE lease_until < now() RETURNING id), "
                    "gone AS (DELETE FROM presence WHERE node IN (SELECT id FROM dead)), "
                    "searches AS (DELETE FROM match_queue WHERE node IN (SELECT id FROM dead)) SELECT id FROM dead");
                for (const NodeDb::Row& row : dead) outcome.dead.push_back(static_cast<int32_t>(Int(row[0])));
                if (outcome.isAlive) outcome.claimed = ClaimTables();
            } catch (const StoreError& failure) {
                // The lease simply runs on; if it ends before the database is back, the node is fenced then.
                LogWarning("node {}: heartbeat failed: {}", id_, failure.what());
            }
            return outcome;
        };
        asio::co_spawn(
            context_.Hub().Io(),
            [this, beat = std::move(beat)]() mutable -> asio::awaitable<void> {
                const Outcome outcome = co_await RunOn(worker_.get_executor(), std::move(beat));
                for (const int32_t node : outcome.dead) {
                    LogWarning("node {}: node {} stopped renewing its lease; its presence is dropped", id_, node);
                    ForgetNode(node);
                    outbox_->Push(0, "D " + std::to_string(node));
                }
                AdoptTables(outcome.claimed);
                if (!outcome.isAlive) OnLeaseLost();
                if (!context_.isShuttingDown) Beat();
            },
            asio::detached);
    });
}

std::vector<TableCheckpoint> Nodes::ClaimTables() {
    // Each live node takes its share each heartbeat, so the tables of a dead node spread over the
    // survivors; a table's row lock decides between two takers.
    const auto counts = db_->Exec(
        "SELECT (SELECT count(*) FROM running_tables WHERE owner_node IS NULL OR owner_node NOT IN "
        "(SELECT id FROM nodes WHERE lease_until > now())), (SELECT count(*) FROM nodes WHERE lease_until > now())");
    const int64_t orphans = Int(counts.at(0).at(0));
    const int64_t live = std::max<int64_t>(1, Int(counts.at(0).at(1)));
    std::vector<TableCheckpoint> claimed;
    if (orphans == 0) return claimed;
    const auto rows = db_->Exec(
        "WITH orphans AS (SELECT id FROM running_tables WHERE owner_node IS NULL OR owner_node NOT IN "
        "(SELECT id FROM nodes WHERE lease_until > now()) ORDER BY id LIMIT $2 FOR UPDATE SKIP LOCKED) "
        "UPDATE running_tables r SET owner_node = $1 FROM orphans WHERE r.id = orphans.id "
        "RETURNING r.id, r.game_type, r.player0, r.player1, encode(r.state, 'hex')",
        {std::to_string(id_), std::to_string((orphans + live - 1) / live)});
    for (const NodeDb::Row& row : rows) {
        TableCheckpoint table;
        table.id = static_cast<int32_t>(Int(row[0]));
        table.gameType = static_cast<int32_t>(Int(row[1]));
        table.player0 = static_cast<int32_t>(Int(row[2]));
        table.player1 = static_cast<int32_t>(Int(row[3]));
        table.state = FromHex(row[4].value_or("")).value_or(std::vector<uint8_t>{});
        claimed.push_back(std::move(table));
    }
    return claimed;
}

void Nodes::AdoptTables(const std::vector<TableCheckpoint>& tables) {
    for (const TableCheckpoint& checkpoint : tables) {
        LogInfo("node {}: table {} taken over from its checkpoint", id_, checkpoint.id);
        Shard& shard = context_.shards.At(context_.shards.OfTable(checkpoint.id));
        Tables& owner = context_.TablesOf(checkpoint.id);
        shard.Post([&owner, checkpoint] {
            if (!owner.Restore(checkpoint)) LogError("table {}: checkpoint is damaged; not taken over", checkpoint.id);
        });
        const std::array<int32_t, 2> players{checkpoint.player0, checkpoint.player1};
        for (std::size_t seat = 0; seat < 2; ++seat) {
            if (players[seat] > 0)
                context_.matchmaking->Seated(players[seat], Seating{checkpoint.id, players[1 - seat], true});
        }
    }
}

void Nodes::OnLeaseLost() {
    // The others have taken this node for dead and dropped its presence: its sessions would now
    // be signed in twice, so they are closed (the apps reconnect) and the node joins afresh.
    LogError("node {}: its lease ended before it was renewed; closing its sessions and joining again", id_);
    std::vector<SessionPtr> sessions;
    for (auto& [accountId, claim] : mine_) {
        if (SessionPtr session = claim.session.lock()) sessions.push_back(session);
    }
    for (const SessionPtr& session : sessions) {
        context_.accounts->LeaveAccount(session);
        session->Close();
    }
    mine_.clear();
    // Other nodes own this node's tables now (or will once they claim them): no more writes here.
    for (int k = 0; k < context_.shards.Count(); ++k) {
        Tables& tables = context_.TablesAt(k);
        context_.shards.At(k).Post([&tables] { tables.DropAll(); });
    }
    std::function<bool()> rejoin = [this] {
        try {
            db_->Exec(
                "INSERT INTO nodes (id, started_at, lease_until) VALUES ($1, $2, now() + make_interval(secs => $3)) "
                "ON CONFLICT (id) DO UPDATE SET lease_until = excluded.lease_until",
                {std::to_string(id_), std::to_string(ServerContext::UnixNow()),
                 std::to_string(context_.config.nodeLeaseSeconds)});
            return true;
        } catch (const StoreError& error) {
            LogError("node {}: cannot join again: {}", id_, error.what());
            return false;
        }
    };
    asio::post(worker_, [rejoin = std::move(rejoin)] { rejoin(); });
}

void Nodes::ForgetNode(int32_t node) {
    std::erase_if(elsewhere_, [node](const auto& entry) { return entry.second.node == node; });
    // Players here whose table was there: their connections close, and the apps sign in again
    // and rejoin, reaching the table at whichever node has taken it over.
    std::vector<int32_t> orphaned;
    for (const auto& [accountId, followed] : followed_) {
        if (followed.owner == node) orphaned.push_back(accountId);
    }
    for (const int32_t accountId : orphaned) {
        followed_.erase(accountId);
        if (const SessionPtr session = context_.accounts->SessionOf(accountId)) {
            LogInfo("account {}: its table's node {} is gone; session {} is closed to rejoin", accountId, node,
                    session->Id());
            session->Close();
        }
    }
    std::vector<int32_t> relayed;
    for (const auto& [accountId, relay] : relays_) {
        if (relay.node == node) relayed.push_back(accountId);
    }
    for (const int32_t accountId : relayed) DropRelay(accountId, node);
}

asio::awaitable<void> Nodes::OnSignedIn(SessionPtr session, int32_t accountId) {
    mine_[accountId] = LocalClaim{session, 0};
    std::function<int64_t()> claim = [this, accountId] {
        try {
            const auto row = db_->Exec(
                "INSERT INTO presence (account_id, node, session_epoch, updated_at) "
                "VALUES ($1, $2, nextval('session_epoch_seq'), $3) ON CONFLICT (account_id) DO UPDATE SET "
                "node = excluded.node, session_epoch = excluded.session_epoch, updated_at = excluded.updated_at "
                "RETURNING session_epoch",
                {std::to_string(accountId), std::to_string(id_), std::to_string(ServerContext::UnixNow())});
            return Int(row.at(0).at(0));
        } catch (const StoreError& error) {
            LogError("node {}: presence of account {} not recorded: {}", id_, accountId, error.what());
            return int64_t{0};
        }
    };
    const std::weak_ptr<Session> weak = session;
    session.reset();  // a session closed meanwhile is not kept alive by its sign-in
    const int64_t epoch = co_await RunOn(worker_.get_executor(), std::move(claim));
    if (epoch == 0) co_return;
    const auto mine = mine_.find(accountId);
    const SessionPtr signedIn = weak.lock();
    if (mine == mine_.end() || !signedIn || mine->second.session.lock() != signedIn) {
        Release(accountId, epoch);  // that session has already let the account go
        co_return;
    }
    mine->second.epoch = epoch;
    outbox_->Push(0, "S " + std::to_string(accountId) + " " + std::to_string(epoch));
    const auto seen = elsewhere_.find(accountId);
    if (seen != elsewhere_.end() && seen->second.epoch > epoch) Kick(accountId);
}

void Nodes::OnSignedOut(int32_t accountId, const SessionPtr& session) {
    if (const auto followed = followed_.find(accountId); followed != followed_.end()) {
        outbox_->Push(followed->second.owner, "U " + std::to_string(accountId));
        followed_.erase(followed);
    }
    const auto mine = mine_.find(accountId);
    if (mine == mine_.end()) return;
    const SessionPtr claimed = mine->second.session.lock();
    if (claimed && claimed != session) return;
    const int64_t epoch = mine->second.epoch;
    mine_.erase(mine);
    if (epoch != 0) Release(accountId, epoch);  // otherwise the pending claim releases itself
}

void Nodes::Release(int32_t accountId, int64_t epoch) {
    asio::post(worker_, [this, accountId, epoch] {
        try {
            // Only this sign-in's row: a later one, here or elsewhere, stays.
            const auto gone = db_->Exec(
                "DELETE FROM presence WHERE account_id = $1 AND node = $2 AND session_epoch = $3 RETURNING account_id",
                {std::to_string(accountId), std::to_string(id_), std::to_string(epoch)});
            if (!gone.empty()) outbox_->Push(0, "Q " + std::to_string(accountId) + " " + std::to_string(epoch));
        } catch (const StoreError& error) {
            LogWarning("node {}: presence of account {} not cleared: {}", id_, accountId, error.what());
        }
    });
}

bool Nodes::IsOnlineElsewhere(int32_t accountId) const {
    return elsewhere_.contains(accountId);
}

bool Nodes::Deliver(int32_t accountId, std::vector<uint8_t> frame) {
    const auto seen = elsewhere_.find(accountId);
    if (seen != elsewhere_.end()) {
        outbox_->Push(seen->second.node, "M " + std::to_string(accountId) + " " + ToHex(frame));
        return true;
    }
    // A sign-in elsewhere a moment ago may not have been heard yet: the store's presence says.
    asio::post(worker_, [this, accountId, text = ToHex(frame)] {
        try {
            const auto row = db_->Exec("SELECT node FROM presence WHERE account_id = $1 AND node <> $2",
                                       {std::to_string(accountId), std::to_string(id_)});
            if (!row.empty() && row[0][0])
                outbox_->Push(static_cast<int32_t>(Int(row[0][0])), "M " + std::to_string(accountId) + " " + text);
        } catch (const StoreError& error) {
            LogWarning("node {}: the presence of account {} not read: {}", id_, accountId, error.what());
        }
    });
    return false;
}

void Nodes::Kick(int32_t accountId) {
    const SessionPtr session = context_.accounts->SessionOf(accountId);
    if (!session) {
        mine_.erase(accountId);
        return;
    }
    LogInfo("account {}: signed in on another node; session {} is closed", accountId, session->Id());
    session->Send(ConnectFromOtherDeviceMessage{});
    context_.accounts->LeaveAccount(session);
    session->CloseAfterFlush();
}

void Nodes::OnSignedInElsewhere(int32_t node, int32_t accountId, int64_t epoch) {
    Presence& seen = elsewhere_[accountId];
    if (seen.epoch < epoch) seen = Presence{node, epoch};
    const auto mine = mine_.find(accountId);
    // A claim still on its way decides when its epoch comes back.
    if (mine != mine_.end() && mine->second.epoch != 0 && mine->second.epoch < epoch) Kick(accountId);
}

asio::awaitable<std::optional<AccountRecord>> Nodes::LoadAccount(int32_t id) {
    std::function<std::optional<AccountRecord>()> load = [this, id]() -> std::optional<AccountRecord> {
        try {
            return AccountFromRow(db_->Exec(std::string(accountColumns) + "WHERE id = $1", {std::to_string(id)}));
        } catch (const StoreError& error) {
            LogWarning("node {}: account {} not read: {}", id_, id, error.what());
            return std::nullopt;
        }
    };
    co_return co_await RunOn(worker_.get_executor(), std::move(load));
}

asio::awaitable<std::optional<AccountRecord>> Nodes::LoadAccountByEmail(std::string email) {
    std::function<std::optional<AccountRecord>()> load = [this, email]() -> std::optional<AccountRecord> {
        try {
            return AccountFromRow(db_->Exec(std::string(accountColumns) + "WHERE email = $1", {email}));
        } catch (const StoreError& error) {
            LogWarning("node {}: an account by e-mail not read: {}", id_, error.what());
            return std::nullopt;
        }
    };
    co_return co_await RunOn(worker_.get_executor(), std::move(load));
}

void Nodes::OnMessage(const BusMessage& message) {
    std::istringstream fields(message.body);
    std::string kind;
    fields >> kind;
    int64_t a = 0, b = 0, c = 0;
    if (kind == "S" && fields >> a >> b) {
        OnSignedInElsewhere(message.from, static_cast<int32_t>(a), b);
        // A player relayed from another node now plays from this one's sender, or from a third.
        if (const auto relay = relays_.find(static_cast<int32_t>(a));
            relay != relays_.end() && relay->second.node != message.from)
            DropRelay(static_cast<int32_t>(a), relay->second.node);
    } else if (kind == "Q" && fields >> a >> b) {
        const auto seen = elsewhere_.find(static_cast<int32_t>(a));
        if (seen != elsewhere_.end() && seen->second.epoch == b) elsewhere_.erase(seen);
    } else if (kind == "D" && fields >> a) {
        ForgetNode(static_cast<int32_t>(a));
    } else if (kind == "A" && fields >> a) {
        const auto accountId = static_cast<int32_t>(a);
        if (!context_.accounts->Find(accountId)) return;  // read from the store when it is needed
        asio::co_spawn(
            context_.Hub().Io(),
            [this, accountId]() -> asio::awaitable<void> {
                const auto record = co_await LoadAccount(accountId);
                if (record) context_.accounts->Refresh(*record);
            },
            asio::detached);
    } else if ((kind == "F+" || kind == "F-" || kind == "O+" || kind == "O-") && fields >> a >> b) {
        context_.social->Mirror(kind, static_cast<int32_t>(a), static_cast<int32_t>(b), 0);
    } else if (kind == "L" && fields >> a >> b >> c) {
        context_.social->Mirror(kind, static_cast<int32_t>(a), static_cast<int32_t>(b), c);
    } else if (kind == "R" && fields >> a) {
        std::string hex;
        fields >> hex;
        if (const auto packet = FromHex(hex)) OnRelayed(message.from, static_cast<int32_t>(a), *packet);
    } else if (kind == "T" && fields >> a >> b) {
        OnTakenElsewhere(message.from, static_cast<int32_t>(a), static_cast<int32_t>(b));
    } else if (kind == "G" && fields >> a) {
        // As when a player here asks for another game: a running table is given up, a finished one left.
        context_.matchmaking->LeaveTableFor(static_cast<int32_t>(a));
        DropRelay(static_cast<int32_t>(a), message.from);
    } else if (kind == "U" && fields >> a) {
        DropRelay(static_cast<int32_t>(a), message.from);
    } else if (kind == "M" && fields >> a) {
        std::string hex;
        fields >> hex;
        const auto frame = FromHex(hex);
        const SessionPtr session = context_.accounts->SessionOf(static_cast<int32_t>(a));
        if (!frame || !session) return;
        // A table's start (a rematch, a shared search taken) tells where the account plays now:
        // the frame's length field and id, then the table number.
        if (frame->size() >= 10 && ((*frame)[4] << 8 | (*frame)[5]) == PACKET_FIND_GAME) {
            const int32_t tableId = static_cast<int32_t>(static_cast<uint32_t>((*frame)[6]) << 24 |
                                                         static_cast<uint32_t>((*frame)[7]) << 16 |
                                                         static_cast<uint32_t>((*frame)[8]) << 8 | (*frame)[9]);
            followed_[static_cast<int32_t>(a)] = Followed{tableId, message.from};
            session->SetOnGameScreen(true);
        }
        session->Send(*frame);
    } else {
        LogWarning("node {}: a bus message from node {} not understood", id_, message.from);
    }
}

}  // namespace LettrixServer