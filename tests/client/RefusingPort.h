// A loopback port that refuses every connection for as long as this object lives: bound, so
// nothing else can take it, and never listening.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace ClientTests {

class RefusingPort {
public:
    RefusingPort() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t Port() const { return port_; }
    // An app's "server.conf" naming this port, so its connection task meets a refusal.
    std::string ServerConfig() const {
        return "host = 127.0.0.1\nweb_address = http://127.0.0.1:" + std::to_string(port_) + "\n";
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 1;  // nothing listens there either, should the bind fail
};

}  // namespace ClientTests
