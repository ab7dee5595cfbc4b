// The HTTP side: the port list, picture upload and download, the promo feeds and the report
// receiver, and for operators /health and /metrics, served by the hub's own loop (llhttp cuts the requests). Connections are
// capped in all and per address, and every wait on a peer has a deadline (HttpConnection), so
// slow or oversized requests cost a little memory for a few seconds and never hold up others.
#pragma once
#include "server/HttpBackend.h"
#include "server/HttpConnection.h"
#include "server/PromoFeeds.h"
#include "server/ServerConfig.h"
#include "server/ServerMetrics.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LettrixServer {

struct GamePort {
    uint16_t port = 0;
    bool isOpen = true;  // flag 1 in /slist.txt
};

// "7284 1\n" for each port, in order.
std::string PortList(const std::vector<GamePort>& ports);

// The most body a request to the path may carry: the picture upload's cap, 8 KiB elsewhere.
std::size_t BodyCapOf(std::string_view path);

class HttpSide {
public:
    // isReady: the store is open and loaded, and the server is not stopping.
    HttpSide(asio::io_context& network, const ServerConfig& config, std::vector<GamePort> ports,
             const PromoFeeds& promo, HttpBackend& backend, const ServerMetrics& metrics,
             const std::atomic<bool>& isReady);
    ~HttpSide();
    HttpSide(const HttpSide&) = delete;
    HttpSide& operator=(const HttpSide&) = delete;

    // Binds the configured address and accepts on the hub's thread; returns the port (the
    // chosen one for port 0) or nullopt.
    std::optional<uint16_t> Start();
    // Stops accepting and closes every connection (on the hub's thread, or once it has stopped).
    void Stop();

private:
    void OnAccepted(asio::ip::tcp::socket socket);
    void OnEnded(HttpConnection& connection);
    asio::awaitable<HttpResponse> Route(HttpRequest& request);
    asio::awaitable<HttpResponse> Upload(HttpRequest& request);
    asio::awaitable<HttpResponse> AvatarPicture(const HttpRequest& request, int32_t accountId);
    HttpResponse PromoPicture(const std::string& name) const;
    static HttpResponse HtmlPage(std::string page);
    HttpResponse Feed(const HttpRequest& request, PromoFeed which) const;
    HttpResponse Report(const HttpRequest& request);
    HttpResponse Health() const;
    HttpResponse Metrics(const HttpRequest& request) const;
    bool AllowReport(const std::string& address);

    asio::io_context& network_;
    const ServerConfig& config_;
    std::vector<GamePort> ports_;
    const PromoFeeds& promo_;
    HttpBackend& backend_;
    const ServerMetrics& metrics_;
    const std::atomic<bool>& isReady_;
    asio::ip::tcp::acceptor acceptor_;
    asio::thread_pool pictureWork_;  // the JPEG check and re-encoding of uploads
    std::unordered_map<HttpConnection*, std::shared_ptr<HttpConnection>> connections_;
    std::unordered_map<std::string, uint32_t> connectionsByAddress_;
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    uint64_t refusedSinceLog_ = 0;
    std::unordered_map<std::string, std::vector<int64_t>> reportTimes_;  // per address, seconds
};

}  // namespace LettrixServer
