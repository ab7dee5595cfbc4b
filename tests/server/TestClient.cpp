// The test client over a plain POSIX socket with poll for the deadlines.
#include "tests/server/TestClient.h"

#include "protocol/HexBin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace LettrixServer {

// Holds one blocking loopback TCP connection for a test. Requests go straight to the socket, while
// incoming bytes pass through ReadSome, which feeds them to frames_, decodes one complete packet
// and puts it into inbox_, from where WaitFor and Collect take messages out. A waiting call fixes
// its deadline once at the start, so all its reads share one time budget. Once isClosed_ is set,
// by either side, nothing more is sent or received, but packets already buffered are still
// decoded.
TestClient::TestClient(uint16_t port) {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket_);
        throw std::runtime_error("cannot connect to the server on port " + std::to_string(port));
    }
    // With Nagle's algorithm off, a small request leaves at once instead of waiting for earlier
    // data to be acknowledged.
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TestClient::~TestClient() {
    Disconnect();
}

// Setting socket_ to -1 makes a second call harmless, which the destructor needs after a test has
// disconnected by itself. Messages already in inbox_ stay readable.
void TestClient::Disconnect() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    isClosed_ = true;
}

void TestClient::SendBytes(const std::vector<uint8_t>& bytes) {
    std::size_t sent = 0;
    while (!isClosed_ && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // connection the server has closed into an error return, where SIGPIPE would end the whole
        // test process.
        const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Adds at most one message to inbox_ per call. Buffered frames are tried before the socket, so one
// recv that brought three messages serves three calls without polling, even past the deadline.
bool TestClient::ReadSome(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        std::vector<uint8_t> packet;
        const LettrixGame::FrameStatus status = frames_.Next(packet);
        if (status == LettrixGame::FrameStatus::Frame) {
            inbox_.push_back(LettrixGame::DecodeServerMessage(packet));
            if (const auto* info = std::get_if<LettrixGame::UserInfoMessage>(&inbox_.back())) lastUserInfo = *info;
            return true;
        }
        if (status == LettrixGame::FrameStatus::BadLength) throw std::runtime_error("the server's framing is broken");
        if (isClosed_) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd watch{socket_, POLLIN, 0};
        if (poll(&watch, 1, static_cast<int>(left)) <= 0) return false;
        uint8_t bytes[4096];
        const ssize_t got = recv(socket_, bytes, sizeof bytes, 0);
        if (got <= 0) {
            isClosed_ = true;
            continue;  // frames already buffered are still read
        }
        frames_.Append(std::span(bytes, static_cast<std::size_t>(got)));
    }
}

// ReadSome returns true for each message, so this runs until the time is up or the connection
// ends. Messages left over from earlier waits are returned too, ahead of the new ones.
std::vector<LettrixGame::ServerMessage> TestClient::Collect(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReadSome(deadline)) {}
    std::vector<LettrixGame::ServerMessage> all(inbox_.begin(), inbox_.end());
    inbox_.clear();
    return all;
}

// ReadSome also returns when a message arrives, so it is repeated until the close or the deadline;
// such messages stay in inbox_.
bool TestClient::IsClosedByServer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!isClosed_ && std::chrono::steady_clock::now() < deadline) ReadSome(deadline);
    return isClosed_;
}

int32_t TestClient::Register() {
    Send(LettrixGame::AutoregRequest{3, u"ru"});
    const auto registered = WaitFor<LettrixGame::AutoregMessage>();
    if (!registered || !WaitFor<LettrixGame::UserInfoMessage>())
        throw std::runtime_error("automatic registration failed");
    accountId_ = registered->userID;
    tokenHex_ = LettrixGame::HexBin::encode(std::span<const uint8_t>(registered->passwordHash));
    return accountId_;
}

bool TestClient::SignIn(int32_t accountId, const std::u16string& tokenHex) {
    Send(LettrixGame::AuthByHashRequest{tokenHex, accountId, u"x"});
    if (!WaitFor<LettrixGame::UserInfoMessage>()) return false;
    accountId_ = accountId;
    tokenHex_ = tokenHex;
    return true;
}

}  // namespace LettrixServer
