// The bus between nodes: PostgreSQL's LISTEN/NOTIFY. Each node listens on the channel every node
// hears ("lettrix") and on its own ("lettrix_<node>"). The listening connection's socket is
// watched by the hub's network loop, so notifications arrive as ordinary handlers there. What a
// node sends is queued in its outbox (from any thread) and sent by the node worker in batches,
// each message prefixed with "<node>.<sequence> " so that none is folded into an equal one.
#pragma once
#include "server/NodeDb.h"

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LettrixServer {

// A message between nodes as the receiver sees it.
struct BusMessage {
    int32_t from = 0;
    std::string body;  // "<kind> <fields...>"
};

// The channel every node hears, and one node's own.
std::string BusChannel(int32_t node = 0);
// "<node>.<sequence> <body>" back into its parts; false when malformed.
bool ParseBusPayload(const std::string& payload, BusMessage& message);

// Messages waiting to be sent, from any thread.
class BusOutbox {
public:
    struct Entry {
        int32_t to = 0;  // 0: every node
        std::string body;
    };
    // The node's number, and the call that has the queue sent (set once the node is known).
    void Attach(int32_t node, std::function<void()> wake);
    void Push(int32_t to, std::string body);
    // What is queued, each body with this node's prefix; the channel and payload of each.
    std::vector<std::pair<std::string, std::string>> Take();

private:
    std::mutex lock_;
    std::vector<Entry> queue_;
    int32_t node_ = 0;
    uint64_t sequence_ = 0;
    bool isWaking_ = false;
    std::function<void()> wake_;
};

// The listening side, on the hub's loop.
class BusListener {
public:
    using Handler = std::function<void(const BusMessage&)>;
    BusListener(asio::io_context& io, std::string uri, int32_t node, Handler handler);
    ~BusListener();
    BusListener(const BusListener&) = delete;
    BusListener& operator=(const BusListener&) = delete;

    // Connects and listens; throws StoreError when it cannot. Later losses reconnect on their own.
    void Start();
    void Stop();

private:
    void Listen();
    void Wait();
    void Deliver();  // hands on what has arrived
    void Retry();

    asio::io_context& io_;
    std::string uri_;
    int32_t node_;
    Handler handler_;
    std::unique_ptr<NodeDb> db_;
    std::unique_ptr<asio::posix::stream_descriptor> socket_;
    asio::steady_timer retry_;
    bool isStopped_ = false;
};

}  // namespace LettrixServer
