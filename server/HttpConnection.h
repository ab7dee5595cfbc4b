// One HTTP connection on the hub's network thread: requests in arrival order, each answered before
// the next is read, kept alive between them for a short while. Every wait on the peer has a
// deadline: the request line and headers within http_header_seconds of the request's first
// byte (of the connection, for the first request), the body within that again plus its length
// at http_body_bytes_per_second, the answer within http_write_seconds, the next request's
// first byte within http_keep_alive_seconds. The server's own time (the store, the picture
// pool) does not count. A peer that misses a deadline is disconnected.
#pragma once
#include "server/HttpMessage.h"
#include "server/HttpRequestParser.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LettrixServer {

struct ServerConfig;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Router = std::function<asio::awaitable<HttpResponse>(HttpRequest& request)>;
    // Called once when the connection has ended by itself (not when the loop is torn down).
    using Ended = std::function<void(HttpConnection& connection)>;

    HttpConnection(asio::ip::tcp::socket socket, std::string remoteAddress, const ServerConfig& config,
                   HttpRequestParser::BodyCap bodyCap, Router router, Ended ended);

    void Start();
    void Close();
    const std::string& RemoteAddress() const { return remoteAddress_; }

private:
    using Clock = std::chrono::steady_clock;
    asio::awaitable<void> Serve();
    asio::awaitable<void> Watch();
    asio::awaitable<bool> Write(const std::string& bytes);
    // After an answer that ends the connection early: what the peer still sends is read and
    // dropped for a moment, so that the answer reaches it rather than being lost to a reset.
    asio::awaitable<void> Linger();
    void SetDeadline(Clock::time_point deadline);
    Clock::duration Seconds(double seconds) const;

    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    std::string remoteAddress_;
    const ServerConfig& config_;
    HttpRequestParser::BodyCap bodyCap_;
    Router router_;
    Ended ended_;
    std::vector<char> buffer_;  // what was read (kept off the coroutine frames)
    bool isClosed_ = false;
};

}  // namespace LettrixServer
