// Accepting connections on a listener until it closes. When accepting fails (out of
// descriptors, mostly) the loop pauses, doubling the pause up to a second, so that it neither
// spins nor floods the log: one line for each such episode.
#pragma once
// A standard header before asio's: asio's configuration reads the standard library's (aligned
// allocation), and every file must see the same.
#include <functional>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

namespace LettrixServer {

using Accepted = std::function<void(asio::ip::tcp::socket socket)>;

asio::awaitable<void> AcceptConnections(asio::ip::tcp::acceptor& acceptor, const char* what, Accepted accepted);

}  // namespace LettrixServer
