// LISTEN/NOTIFY: the outbox's prefixes and the listener's watch of its connection's socket.
#include "server/Bus.h"

#include "server/ServerLog.h"
#include "server/Store.h"

#include <unistd.h>

#include <charconv>

namespace LettrixServer {

using namespace std::chrono_literals;

// Carries text messages between nodes over PostgreSQL notifications. Push queues a body and wakes
// the sender once; Take turns the queue into channel and payload pairs. On the receiving side,
// Listen opens a connection, and a socket wait that re-arms itself feeds Deliver, which parses
// each payload and calls the handler. A lost connection goes through Retry back to Listen.
std::string BusChannel(int32_t node) {
    return node == 0 ? "lettrix" : "lettrix_" + std::to_string(node);
}

bool ParseBusPayload(const std::string& payload, BusMessage& message) {
    const std::size_t dot = payload.find('.');
    const std::size_t space = payload.find(' ');
    // A dot after the first space belongs to the body, so the prefix is malformed. "3.17 hi a.b"
    // gives from 3 and body "hi a.b"; the sequence is not checked.
    if (dot == std::string::npos || space == std::string::npos || dot > space) return false;
    const auto [end, error] = std::from_chars(payload.data(), payload.data() + dot, message.from);
    if (error != std::errc{} || end != payload.data() + dot) return false;
    message.body = payload.substr(space + 1);
    return true;
}

void BusOutbox::Attach(int32_t node, std::function<void()> wake) {
    std::lock_guard guard(lock_);
    node_ = node;
    wake_ = std::move(wake);
    // Messages pushed before this call had no wake to call, so they are announced now. wake_ runs
    // with lock_ held: it must only schedule Take, since calling it directly would deadlock.
    if (!queue_.empty() && wake_) {
        isWaking_ = true;
        wake_();
    }
}

void BusOutbox::Push(int32_t to, std::string body) {
    std::lock_guard guard(lock_);
    queue_.push_back({to, std::move(body)});
    // One wake until the queue is taken: a burst of messages goes out as one batch.
    if (!isWaking_ && wake_) {
        isWaking_ = true;
        wake_();
    }
}

std::vector<std::pair<std::string, std::string>> BusOutbox::Take() {
    std::lock_guard guard(lock_);
    // Cleared under the same lock that empties the queue, so the next Push wakes the sender again.
    isWaking_ = false;
    std::vector<std::pair<std::string, std::string>> notes;
    notes.reserve(queue_.size());
    for (Entry& entry : queue_) {
        notes.emplace_back(BusChannel(entry.to),
                           std::to_string(node_) + "." + std::to_string(++sequence_) + " " + entry.body);
    }
    queue_.clear();
    return notes;
}

BusListener::BusListener(asio::io_context& io, std::string uri, int32_t node, Handler handler)
    : io_(io), uri_(std::move(uri)), node_(node), handler_(std::move(handler)), retry_(io) {}

BusListener::~BusListener() {
    Stop();
}

void BusListener::Start() {
    Listen();
}

void BusListener::Stop() {
    // Set first, so a wait that has already completed returns before it touches the reset db_.
    isStopped_ = true;
    retry_.cancel();
    if (socket_) {
        std::error_code ignored;
        socket_->close(ignored);
        socket_.reset();
    }
    db_.reset();
}

void BusListener::Listen() {
    db_ = std::make_unique<NodeDb>(uri_);
    db_->Exec("LISTEN " + BusChannel());
    db_->Exec("LISTEN " + BusChannel(node_));
    // A copy of the descriptor: asio closes its own, libpq keeps the original.
    const int watched = dup(db_->Socket());
    if (watched < 0) throw StoreError("cannot watch the bus connection");
    socket_ = std::make_unique<asio::posix::stream_descriptor>(io_, watched);
    // Notifications libpq read while running the LISTEN commands no longer make the socket
    // readable, so they are handed on before waiting.
    Deliver();
    Wait();
}

void BusListener::Wait() {
    socket_->async_wait(asio::posix::stream_descriptor::wait_read, [this](const std::error_code& error) {
        if (isStopped_ || error == asio::error::operation_aborted) return;
        const bool isGood = !error && db_->ConsumeInput();
        // Runs even after a failure, to hand on what arrived before Retry drops the connection.
        Deliver();
        if (!isGood) {
            LogError("the bus connection was lost; listening again shortly");
            Retry();
            return;
        }
        Wait();
    });
}

void BusListener::Deliver() {
    for (const auto& [channel, payload] : db_->TakeNotifications()) {
        BusMessage message;
        // A node also hears its own broadcasts on the shared channel; they are dropped here.
        if (ParseBusPayload(payload, message) && message.from != node_) handler_(message);
    }
}

void BusListener::Retry() {
    if (socket_) {
        std::error_code ignored;
        socket_->close(ignored);
        socket_.reset();
    }
    db_.reset();
    retry_.expires_after(1s);
    retry_.async_wait([this](const std::error_code& error) {
        if (error || isStopped_) return;
        try {
            Listen();
            LogInfo("the bus is listening again");
        } catch (const StoreError& failure) {
            LogWarning("the bus cannot listen yet: {}", failure.what());
            // Also clears whatever a half-finished Listen left behind, then tries again in a
            // second.
            Retry();
        }
    });
}

}  // namespace LettrixServer
