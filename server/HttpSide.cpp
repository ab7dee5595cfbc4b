// The HTTP listener: accepting within the connection caps, and the connections' bookkeeping.
#include "server/HttpSide.h"

#include "server/AcceptLoop.h"
#include "server/ServerLog.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

namespace LettrixServer {

// Opens the listening socket and keeps count of the connections that come from it. Start binds and
// spawns the accept loop, which hands each socket to OnAccepted; that refuses it or registers an
// HttpConnection whose requests go to Route and whose end comes back to OnEnded. connections_ and
// connectionsByAddress_ must change together, since the caps are judged by them. They have no
// lock, so these methods rely on running on the network loop's thread.
std::string PortList(const std::vector<GamePort>& ports) {
    std::string text;
    for (const GamePort& port : ports) text += std::to_string(port.port) + (port.isOpen ? " 1\n" : " 0\n");
    return text;
}

// Apart from the ports, the arguments are kept as references and must outlive this object. The
// picture pool gets at least one thread, as with none an upload would wait for ever.
HttpSide::HttpSide(asio::io_context& network, const ServerConfig& config, std::vector<GamePort> ports,
                   const PromoFeeds& promo, HttpBackend& backend, const ServerMetrics& metrics,
                   const std::atomic<bool>& isReady)
    : network_(network),
      config_(config),
      ports_(std::move(ports)),
      promo_(promo),
      backend_(backend),
      metrics_(metrics),
      isReady_(isReady),
      acceptor_(network),
      pictureWork_(static_cast<std::size_t>(std::max(1, config.httpThreads))) {}

HttpSide::~HttpSide() {
    Stop();
    // Waits for picture jobs still running, before the members are destroyed.
    pictureWork_.join();
}

std::optional<uint16_t> HttpSide::Start() {
    std::error_code error;
    // Takes a numeric address only; a host name is an error, and Start returns nullopt.
    const asio::ip::address host = asio::ip::make_address(config_.httpListen.host, error);
    if (error) return std::nullopt;
    const asio::ip::tcp::endpoint endpoint(host, config_.httpListen.port);
    acceptor_.open(endpoint.protocol(), error);
    // Set before bind, where it takes effect. Each step runs only if the one before succeeded, so
    // error keeps the first failure.
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::nullopt;
    const uint16_t port = acceptor_.local_endpoint().port();
    asio::co_spawn(
        network_,
        AcceptConnections(acceptor_, "http", [this](asio::ip::tcp::socket socket) { OnAccepted(std::move(socket)); }),
        asio::detached);
    return port;
}

void HttpSide::Stop() {
    std::error_code ignored;
    acceptor_.close(ignored);
    // Moved out first, so an OnEnded during the loop finds nothing to erase and cannot upset the
    // iteration. The local map also keeps the connections alive until all are closed.
    const auto open = std::move(connections_);
    connections_.clear();
    connectionsByAddress_.clear();
    for (const auto& [raw, connection] : open) connection->Close();
}

void HttpSide::OnAccepted(asio::ip::tcp::socket socket) {
    std::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return;
    const std::string address = endpoint.address().to_string();
    // Loopback is excused from the cap per address only; the total cap holds for it as well.
    const bool isLimited = config_.limitLoopback || !endpoint.address().is_loopback();
    // Looked up with find, so that a refused address leaves no entry behind.
    const auto fromAddress = connectionsByAddress_.find(address);
    const uint32_t ofAddress = fromAddress == connectionsByAddress_.end() ? 0 : fromAddress->second;
    if (connections_.size() >= config_.httpMaxConnections ||
        (isLimited && ofAddress >= config_.httpMaxConnectionsPerAddress)) {
        // Refused at once. One log line per ten seconds at most: a flood must not flood the log too.
        ++refusedSinceLog_;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastRefusalLog_ >= std::chrono::seconds(10)) {
            LogWarning("http: too many connections ({} open, {} from {}); {} refused", connections_.size(), ofAddress,
                       address, refusedSinceLog_);
            lastRefusalLog_ = now;
            refusedSinceLog_ = 0;
        }
        socket.close(error);
        return;
    }
    socket.set_option(asio::ip::tcp::no_delay(true), error);  // small answers must not wait for Nagle
    auto connection = std::make_shared<HttpConnection>(
        std::move(socket), address, config_, &BodyCapOf, [this](HttpRequest& request) { return Route(request); },
        [this](HttpConnection& ended) { OnEnded(ended); });
    // Counted before Start, so a connection that ends at once finds its entries in OnEnded.
    ++connectionsByAddress_[address];
    connections_.emplace(connection.get(), connection);
    connection->Start();
}

void HttpSide::OnEnded(HttpConnection& connection) {
    // This drops the map's share, and the address is read afterwards, so the caller must hold the
    // connection itself during the call.
    if (connections_.erase(&connection) == 0) return;  // already let go by Stop
    const auto found = connectionsByAddress_.find(connection.RemoteAddress());
    if (found != connectionsByAddress_.end() && --found->second == 0) connectionsByAddress_.erase(found);
}

}  // namespace LettrixServer
