// The connection's request loop and its deadline watch.
#include "server/HttpConnection.h"

#include "server/ServerConfig.h"
#include "server/ServerLog.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

namespace LettrixServer {
namespace {

// Answers HTTP requests on one socket with two coroutines that Start launches on the socket's
// executor. Serve reads, parses, routes and writes in turn, moving the single deadline_ as it goes
// from one wait to the next; Watch sleeps on that timer and closes the connection once the time
// has really passed. Closing makes Serve's pending read or write fail, so its loop ends, and
// ended_ is called from there alone. Both coroutines hold a shared pointer to the connection,
// which keeps it alive until they finish.
constexpr int requestsPerConnection = 100;
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr std::size_t lingerBytes = 8 * 1024 * 1024;

const char* WordFor(int status) {
    switch (status) {
        case 413: return "TooLarge";
        case 414: return "TooLong";
        case 431: return "HeadersTooLarge";
        default: return "BadRequest";
    }
}

}  // namespace

// deadline_ takes its executor from the member socket_, as the parameter has been moved from by
// then. config is kept by reference and must outlive the connection.
HttpConnection::HttpConnection(asio::ip::tcp::socket socket, std::string remoteAddress, const ServerConfig& config,
                               HttpRequestParser::BodyCap bodyCap, Router router, Ended ended)
    : socket_(std::move(socket)),
      deadline_(socket_.get_executor()),
      remoteAddress_(std::move(remoteAddress)),
      config_(config),
      bodyCap_(bodyCap),
      router_(std::move(router)),
      ended_(std::move(ended)),
      buffer_(16384) {}

// The connection must already be owned by a shared_ptr, for shared_from_this. The deadline is set
// before the spawns, since Watch would take an unset timer for one already past.
void HttpConnection::Start() {
    // The first request's head is due within its time of the connection.
    SetDeadline(Clock::now() + Seconds(config_.httpHeaderSeconds));
    auto self = shared_from_this();
    asio::co_spawn(
        socket_.get_executor(), [self]() { return self->Watch(); }, asio::detached);
    asio::co_spawn(
        socket_.get_executor(), [self]() { return self->Serve(); }, asio::detached);
}

void HttpConnection::Close() {
    if (isClosed_) return;
    // Set before the cancellations below, so that the coroutines they wake find the flag and
    // leave.
    isClosed_ = true;
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    deadline_.cancel();
}

HttpConnection::Clock::duration HttpConnection::Seconds(double seconds) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void HttpConnection::SetDeadline(Clock::time_point deadline) {
    // A waiting watch wakes up (aborted) and waits again for the new time.
    deadline_.expires_at(deadline);
}

asio::awaitable<void> HttpConnection::Watch() {
    auto self = shared_from_this();
    while (!isClosed_) {
        std::error_code error;
        co_await deadline_.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (isClosed_) break;
        // The wait's error is not consulted: a moved deadline also wakes it, and only the present
        // expiry tells whether time is up.
        if (deadline_.expiry() <= Clock::now()) {
            LogDebug("http: {} missed a deadline; disconnected", remoteAddress_);
            Close();
        }
    }
}

// Takes the bytes by reference, so the caller must keep the string alive across the await.
asio::awaitable<bool> HttpConnection::Write(const std::string& bytes) {
    SetDeadline(Clock::now() + Seconds(config_.httpWriteSeconds));
    std::error_code error;
    co_await asio::async_write(socket_, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, error));
    co_return !error && !isClosed_;
}

asio::awaitable<void> HttpConnection::Linger() {
    std::error_code error;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, error);
    SetDeadline(Clock::now() + lingerTime);
    std::size_t total = 0;
    // Stops at the peer's close or another error, at 8 MiB, or when Watch closes the socket after
    // two seconds.
    while (!isClosed_ && !error && total < lingerBytes) {
        total +=
            co_await socket_.async_read_some(asio::buffer(buffer_), asio::redirect_error(asio::use_awaitable, error));
    }
}

asio::awaitable<void> HttpConnection::Serve() {
    auto self = shared_from_this();
    HttpRequestParser parser(bodyCap_);
    std::size_t start = 0;  // buffer_[start, end) is read but not yet parsed
    std::size_t end = 0;
    int served = 0;
    bool isHeadSeen = false;
    while (!isClosed_) {
        HttpRequestParser::State state = HttpRequestParser::State::NeedMore;
        if (start < end) {
            const bool hadBegun = parser.HasBegun();
            std::size_t used = 0;
            state = parser.Feed(std::string_view(buffer_.data() + start, end - start), used);
            start += used;
            // A later request's head is due within its time of its first byte.
            if (!hadBegun && parser.HasBegun() && served > 0)
                SetDeadline(Clock::now() + Seconds(config_.httpHeaderSeconds));
        }
        if (state == HttpRequestParser::State::Failed) {
            const int status = parser.FailureStatus();
            LogDebug("http: {}: request refused with {}", remoteAddress_, status);
            const std::string answer =
                WireResponse(HttpResponse::Word(status, WordFor(status)), WireOptions{false, true, ""});
            if (co_await Write(answer)) co_await Linger();
            break;
        }
        if (state == HttpRequestParser::State::NeedMore) {
            // isHeadSeen lets this run once per request; otherwise each arriving piece of the body
            // would push the deadline out again.
            if (parser.IsHeadComplete() && !isHeadSeen) {
                isHeadSeen = true;
                // With 10 header seconds and 1000 bytes per second, a body of 5000 bytes gets 10 +
                // 5 = 15 seconds. The floor of 1.0 keeps a zero rate from dividing.
                const double bodySeconds =
                    static_cast<double>(parser.DeclaredBodyBytes()) / std::max(1.0, config_.httpBodyBytesPerSecond);
                SetDeadline(Clock::now() + Seconds(config_.httpHeaderSeconds + bodySeconds));
                if (parser.ExpectsContinue()) {
                    // Write sets its own deadline, so the body's is saved and put back; the time
                    // spent writing still counts against it.
                    const Clock::time_point bodyDeadline = deadline_.expiry();
                    const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
                    if (!co_await Write(goOn)) break;
                    SetDeadline(bodyDeadline);
                }
            }
            std::error_code error;
            // Overwrites the buffer from its start, which relies on Feed having used up its input
            // when it returns NeedMore.
            const std::size_t got = co_await socket_.async_read_some(asio::buffer(buffer_),
                                                                     asio::redirect_error(asio::use_awaitable, error));
            if (error || isClosed_) break;
            start = 0;
            end = got;
            continue;
        }
        // A whole request: the time the server takes for it is its own.
        ++served;
        isHeadSeen = false;
        SetDeadline(Clock::time_point::max());
        HttpRequest& request = parser.Request();
        request.remoteAddress = remoteAddress_;
        const HttpResponse response = co_await router_(request);
        if (isClosed_) break;
        const std::string connection = request.Header("Connection");
        const bool isLast = served >= requestsPerConnection || parser.IsUpgrade();
        const bool saysClose = isLast || connection == "close";
        // HTTP/1.0 connections end after the answer unless the peer asked for Keep-Alive, while
        // later minor versions stay open unless saysClose is set.
        const bool isClosing = saysClose || (request.minorVersion == 0 && connection != "Keep-Alive");
        WireOptions options;
        options.isHead = request.method == "HEAD";
        options.isClosing = saysClose;
        options.keepAlive = "timeout=" + std::to_string(static_cast<int>(config_.httpKeepAliveSeconds)) +
                            ", max=" + std::to_string(requestsPerConnection);
        const std::string answer = WireResponse(response, options);
        if (!co_await Write(answer) || isClosing) break;
        // Must wait until here, as request refers into the parser. Bytes of a following request
        // may already lie in the buffer and are parsed before the next read.
        parser.Next();
        SetDeadline(Clock::now() + Seconds(config_.httpKeepAliveSeconds));
    }
    Close();
    // The callback may drop the owner's reference; self keeps the object alive through it.
    if (ended_) ended_(*this);
}

}  // namespace LettrixServer
