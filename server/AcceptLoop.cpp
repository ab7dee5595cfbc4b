// The accept loop and its back-off.
#include "server/AcceptLoop.h"

#include "server/ServerLog.h"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <optional>

namespace LettrixServer {

using namespace std::chrono_literals;

asio::awaitable<void> AcceptConnections(asio::ip::tcp::acceptor& acceptor, const char* what, Accepted accepted) {
    constexpr auto firstPause = 50ms;
    constexpr auto longestPause = 1000ms;
    auto pause = firstPause;
    // An episode ends after this long without a failure: accepts that work now and then while
    // descriptors stay scarce do not make each next failure a new episode.
    constexpr auto quietEnd = 10s;
    std::optional<std::chrono::steady_clock::time_point> lastFailure;
    for (;;) {
        std::error_code error;
        asio::ip::tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        if (error) {
            // Out of descriptors and the like: keep serving the connections there are, and try
            // again later rather than at once (the waiting connection keeps the listener ready).
            const auto now = std::chrono::steady_clock::now();
            if (!lastFailure || now - *lastFailure >= quietEnd)
                LogWarning("{}: accepting fails ({}); pausing until it works again", what, error.message());
            lastFailure = now;
            asio::steady_timer wait(acceptor.get_executor(), pause);
            co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, error));
            pause = std::min(pause * 2, longestPause);
            continue;
        }
        pause = firstPause;
        accepted(std::move(socket));
    }
}

}  // namespace LettrixServer
