// The raw HTTP helper over a POSIX socket with poll for the deadlines.
#include "tests/server/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace LettrixServer {

// Exchanges raw HTTP bytes with a loopback server over one socket. ReadMore appends what arrives
// to received_, and Response cuts one whole message off its front, leaving later bytes for the
// next call. isEnded_ stays set once the connection has ended. The constructor throws when it
// can't connect, and the free functions build requests, take responses apart or do a single
// exchange.
RawHttp::RawHttp(uint16_t port, const char* from) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before connecting fixes the source address; the local port stays 0, so the system
    // picks one.
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A constructor that throws gets no destructor call, so the socket must be closed here.
        close(socket_);
        throw std::runtime_error("cannot connect to the HTTP port " + std::to_string(port) + " from " + from);
    }
    const int on = 1;
    // Without this, Nagle's algorithm could hold back small writes while earlier bytes await
    // acknowledgement.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

RawHttp::~RawHttp() {
    if (socket_ >= 0) close(socket_);
}

bool RawHttp::Send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawHttp::ReadMore(std::chrono::steady_clock::time_point deadline) {
    if (isEnded_) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd watch{socket_, POLLIN, 0};
    // A negative timeout would make poll wait forever, so a passed deadline becomes 0, which still
    // picks up data already there.
    if (poll(&watch, 1, static_cast<int>(std::max<long long>(0, left))) <= 0) return false;
    char bytes[65536];
    const ssize_t got = recv(socket_, bytes, sizeof bytes, 0);
    // 0 is an orderly close and a negative value an error such as a reset; both end the connection
    // for good.
    if (got <= 0) {
        isEnded_ = true;
        return false;
    }
    received_.append(bytes, static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> RawHttp::Response(bool isHead, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t headEnd = received_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string_view head(received_.data(), headEnd + 2);
            std::size_t bodyBytes = 0;
            const std::size_t field = head.find("\r\nContent-Length: ");
            // A HEAD response may state a length without sending a body, and a 100 response has
            // none and is returned as a response of its own.
            if (field != std::string::npos && !isHead && !head.starts_with("HTTP/1.1 100 ")) {
                // 18 is the length of the searched text with its leading line break, so first
                // points at the digits.
                const char* first = head.data() + field + 18;
                std::from_chars(first, head.data() + head.size(), bodyBytes);
            }
            // With the blank line found at 60 and a length of 5, the response is 60 + 4 + 5 = 69
            // bytes.
            const std::size_t whole = headEnd + 4 + bodyBytes;
            if (received_.size() >= whole) {
                std::string response = received_.substr(0, whole);
                received_.erase(0, whole);
                return response;
            }
        }
        if (!ReadMore(deadline)) return std::nullopt;
    }
}

bool RawHttp::IsClosedByServer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!isEnded_) {
        // ReadMore also returns false when the connection ends, so only false without isEnded_
        // means that time ran out. Data arriving meanwhile is kept and the wait goes on.
        if (!ReadMore(deadline) && !isEnded_) return false;
    }
    return true;
}

int StatusOf(std::string_view response) {
    int status = 0;
    // In "HTTP/1.1 200" the digits stand at offsets 9 to 11, so at least 12 characters are needed.
    if (response.size() >= 12 && response.starts_with("HTTP/1."))
        std::from_chars(response.data() + 9, response.data() + 12, status);
    return status;
}

std::string BodyOf(std::string_view response) {
    const std::size_t headEnd = response.find("\r\n\r\n");
    return headEnd == std::string_view::npos ? std::string() : std::string(response.substr(headEnd + 4));
}

std::string Exchange(uint16_t port, std::string_view request, bool isHead) {
    RawHttp http(port);
    http.Send(request);
    return http.Response(isHead).value_or("");
}

std::string AppGet(std::string_view target, uint16_t port) {
    std::string request = "GET ";
    request.append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1:").append(std::to_string(port));
    request.append("\r\nUser-Agent: Lettrix\r\nAccept: */*\r\n\r\n");
    return request;
}

long ResidentKib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // stol skips the blanks after the 6-character label and stops at the unit. Without such a
        // line the result is -1.
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace LettrixServer
