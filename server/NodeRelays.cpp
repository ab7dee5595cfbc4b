// A player connected to one node and its table at another: the requests forwarded to the owner,
// the stand-in sessions there that run them in order and send their answers back.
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

// Polls the table's row every quarter second until its owner holds a live lease or the deadline
// passes. With a lease of 10 seconds it gives up after about 12. The result is 0 when there is no
// such table, the read failed or no live owner appeared in time.
asio::awaitable<int32_t> Nodes::OwnerOf(int32_t tableId) {
    // A table whose node has died is taken over within a heartbeat or two of its survivors.
    const auto deadline = ServerContext::Now() + Seconds(context_.config.nodeLeaseSeconds + 2);
    for (;;) {
        std::function<std::pair<int32_t, bool>()> lookUp = [this, tableId]() -> std::pair<int32_t, bool> {
            try {
                const auto rows = db_->Exec(
                    "SELECT r.owner_node, EXISTS (SELECT 1 FROM nodes n WHERE n.id = r.owner_node AND "
                    "n.lease_until > now()) FROM running_tables r WHERE r.id = $1",
                    {std::to_string(tableId)});
                // The true only ends the polling: a missing row, like a failed read below, is
                // answered at once with owner 0 and not tried again.
                if (rows.empty()) return {0, true};
                return {static_cast<int32_t>(Int(rows[0][0])), rows[0][1] == std::optional<std::string>("t")};
            } catch (const StoreError& error) {
                LogWarning("node {}: the owner of table {} not read: {}", id_, tableId, error.what());
                return {0, true};
            }
        };
        // The query blocks, so it runs on the worker's executor while this coroutine is suspended.
        const auto [owner, isLive] = co_await RunOn(worker_.get_executor(), std::move(lookUp));
        if (isLive || ServerContext::Now() >= deadline) co_return isLive ? owner : 0;
        asio::steady_timer pause(context_.Hub().Io(), Seconds(0.25));
        co_await pause.async_wait(asio::use_awaitable);
    }
}

// True means the request was sent to another node; false means nothing was sent. Table 0 stands
// for whatever table the account is following, and a negative number is refused.
asio::awaitable<bool> Nodes::Forward(SessionPtr session, int32_t tableId, LettrixGame::Request request) {
    const int32_t accountId = session->AccountId();
    if (accountId == 0 || tableId < 0) co_return false;
    if (const auto followed = followed_.find(accountId); tableId == 0 && followed != followed_.end())
        tableId = followed->second.tableId;
    if (tableId == 0) co_return false;
    int32_t owner = 0;
    if (const auto followed = followed_.find(accountId);
        followed != followed_.end() && followed->second.tableId == tableId)
        owner = followed->second.owner;
    // Only a reconnect may look the owner up in the database. Any other request for a table not
    // being followed returns false without waiting.
    if (owner == 0 && std::holds_alternative<TableReconnectRequest>(request)) {
        owner = co_await OwnerOf(tableId);
        // The lookup can take seconds, in which the session may have closed or changed account, so
        // both are checked again before anything is recorded for it.
        if (owner == id_ || owner == 0 || !session->IsOpen() || session->AccountId() != accountId) co_return false;
        // From here on, requests for this table, or for table 0, find their owner without a query.
        followed_[accountId] = Followed{tableId, owner};
    }
    if (owner == 0 || owner == id_) co_return false;
    SendRelayed(owner, accountId, request);
    co_return true;
}

void Nodes::SendRelayed(int32_t node, int32_t accountId, const Request& request) {
    const std::vector<uint8_t> frame = EncodeFrame(request);
    // The packet without its length field, as the other node's decoder takes it.
    const std::vector<uint8_t> packet(frame.begin() + 4, frame.end());
    outbox_->Push(node, "R " + std::to_string(accountId) + " " + ToHex(packet));
}

// Goes by where the other account was seen, not by a table, but the request still travels under
// the sender's own account number.
bool Nodes::ForwardToNodeOf(int32_t otherAccountId, const SessionPtr& session, const Request& request) {
    const auto seen = elsewhere_.find(otherAccountId);
    if (seen == elsewhere_.end() || session->AccountId() == 0) return false;
    SendRelayed(seen->second.node, session->AccountId(), request);
    return true;
}

void Nodes::LeaveRemoteTable(int32_t accountId) {
    const auto followed = followed_.find(accountId);
    if (followed == followed_.end()) return;
    // The owner's number is read from the entry, so the message must be pushed before the erase.
    outbox_->Push(followed->second.owner, "G " + std::to_string(accountId));
    followed_.erase(followed);
}

void Nodes::OnRelayed(int32_t node, int32_t accountId, const std::vector<uint8_t>& packet) {
    std::optional<Request> request;
    try {
        request = DecodeRequest(packet);
    } catch (const ProtocolError& problem) {
        LogWarning("node {}: a request relayed by node {} is malformed: {}", id_, node, problem.what());
        return;
    }
    RelayFor(accountId, node);
    // Looked up only after RelayFor, which may erase the entry and make a new one; a reference
    // taken earlier could dangle.
    Relay& current = relays_[accountId];
    current.queue.push_back(std::move(*request));
    // A busy relay already has a RunRelayed loop, which will reach this request in its turn.
    if (current.isBusy) return;
    current.isBusy = true;
    asio::co_spawn(context_.Hub().Io(), RunRelayed(accountId), asio::detached);
}

SessionPtr Nodes::RelayFor(int32_t accountId, int32_t node) {
    Relay& relay = relays_[accountId];
    if (relay.session && relay.node == node && relay.session->IsOpen()) return relay.session;
    if (relay.session) DropRelay(accountId, relay.node);
    // DropRelay may have erased the entry that the first reference named, so it is looked up
    // again.
    Relay& fresh = relays_[accountId];
    Shard& hub = context_.Hub();
    // This socket is never connected. What the session sends goes through the RelayTo callback
    // below, as an "M" message to the player's node.
    asio::ip::tcp::socket none(hub.Io());
    fresh.session = std::make_shared<Session>(std::move(none), nullptr, game_, hub, context_.config, nextRelayId_++);
    fresh.session->SetAccount(accountId);
    fresh.session->RelayTo([outbox = outbox_, node, accountId](std::vector<uint8_t> frame) {
        outbox->Push(node, "M " + std::to_string(accountId) + " " + ToHex(frame));
    });
    fresh.node = node;
    return fresh.session;
}

asio::awaitable<void> Nodes::RunRelayed(int32_t accountId) {
    // One at a time, in arrival order, as a session's own reader takes them.
    for (;;) {
        // The entry is found anew on each round because DropRelay can erase it during either wait
        // below; no iterator may be kept across them.
        const auto relay = relays_.find(accountId);
        if (relay == relays_.end()) co_return;
        if (relay->second.queue.empty()) {
            // Nothing suspends between seeing the empty queue and clearing the flag, so the next
            // OnRelayed starts a new loop.
            relay->second.isBusy = false;
            co_return;
        }
        // Request and session are held as locals, so they stay valid if the relay is dropped while
        // the request is being handled.
        const Request request = std::move(relay->second.queue.front());
        relay->second.queue.pop_front();
        const SessionPtr session = relay->second.session;
        co_await context_.accounts->FindOrLoad(accountId);  // its name and card, for what it asks
        co_await game_.Handle(session, request);
    }
}

void Nodes::DropRelay(int32_t accountId, int32_t node) {
    const auto relay = relays_.find(accountId);
    // The node must match. If the player has moved from node 2 to node 3, a late drop for node 2
    // leaves the new relay alone.
    if (relay == relays_.end() || relay->second.node != node) return;
    // This copy keeps the session alive after the erase, for Close and SessionLeft.
    const SessionPtr session = relay->second.session;
    relays_.erase(relay);
    if (!session) return;
    session->Close();
    // Its seat is let go as any session's is, so the table's clocks for an absent player run.
    context_.matchmaking->SessionLeft(accountId, session);
}

}  // namespace LettrixServer
