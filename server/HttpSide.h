// The HTTP side: the port list, picture upload and download, the promo feeds and the report
// receiver, on cpp-httplib's own thread pool.
#pragma once
#include "server/HttpBackend.h"
#include "server/PromoFeeds.h"
#include "server/ServerConfig.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace LettrixServer {

struct GamePort {
    uint16_t port = 0;
    bool isOpen = true;  // flag 1 in /slist.txt
};

// "7284 1\n" for each port, in order.
std::string PortList(const std::vector<GamePort>& ports);

class HttpSide {
public:
    HttpSide(const ServerConfig& config, std::vector<GamePort> ports, const PromoFeeds& promo, HttpBackend& backend);
    ~HttpSide();  // stops and joins
    HttpSide(const HttpSide&) = delete;
    HttpSide& operator=(const HttpSide&) = delete;

    // Binds the configured address; returns the port (the chosen one for port 0) or nullopt.
    std::optional<uint16_t> Start();
    void Stop();

private:
    void Routes();
    bool AllowReport(const std::string& address);

    const ServerConfig& config_;
    std::vector<GamePort> ports_;
    const PromoFeeds& promo_;
    HttpBackend& backend_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::mutex reportLock_;
    std::unordered_map<std::string, std::vector<int64_t>> reportTimes_;  // per address, seconds
};

}  // namespace LettrixServer
