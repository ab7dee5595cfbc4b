// HTTP at the byte level for the tests: a plain socket to the server's HTTP port (optionally
// from another loopback address), the exact bytes of a request out and of a response back.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace LettrixServer {

using namespace std::chrono_literals;

class RawHttp {
public:
    // from: the local loopback address to connect from ("127.0.0.2" counts as another address).
    explicit RawHttp(uint16_t port, const char* from = "127.0.0.1");
    ~RawHttp();
    RawHttp(const RawHttp&) = delete;
    RawHttp& operator=(const RawHttp&) = delete;

    bool IsConnected() const { return socket_ >= 0; }
    // Sends everything unless the server closes first; false when not all of it went out.
    bool Send(std::string_view bytes);
    // One response: the head and as many body bytes as its Content-Length says (none after a
    // HEAD request). nullopt at the deadline or when the connection ends before it is whole.
    std::optional<std::string> Response(bool isHead = false, std::chrono::milliseconds timeout = 5s);
    // True when the server closes the connection (or resets it) within the time.
    bool IsClosedByServer(std::chrono::milliseconds timeout = 3s);

private:
    bool ReadMore(std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
    bool isEnded_ = false;
    std::string received_;
};

// The status number of a response ("HTTP/1.1 200 OK..." gives 200), 0 when it has none.
int StatusOf(std::string_view response);
// The body after the head.
std::string BodyOf(std::string_view response);

// One request and its response on a new connection; "" when no whole response came.
std::string Exchange(uint16_t port, std::string_view request, bool isHead = false);

// The request head as the app's HTTP client sends it for a GET.
std::string AppGet(std::string_view target, uint16_t port);

// The resident memory of a process in KiB, from /proc.
long ResidentKib(int pid);

}  // namespace LettrixServer
