// One TCP connection: a reader that cuts bounded request frames and hands each decoded request
// to the game in arrival order (waiting while the game works on it), and a writer that drains a
// bounded queue of outgoing frames. Runs on the network thread only.
#pragma once
#include "protocol/Codec.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace LettrixServer {

class GameServer;
struct ServerConfig;

using SteadyTime = std::chrono::steady_clock::time_point;

class Session : public std::enable_shared_from_this<Session> {
public:
    // tls: the listener's TLS context, or null for the plain protocol.
    Session(asio::ip::tcp::socket socket, asio::ssl::context* tls, GameServer& server, const ServerConfig& config,
            uint64_t id);

    void Start();

    // Queues a frame; a session whose queue is over its cap is closed (it does not drain).
    void Send(std::vector<uint8_t> frame);
    template <typename Body>
    void Send(const Body& body) {
        Send(LettrixGame::EncodeFrame(body));
    }
    // Sends what is queued, then closes; later frames are dropped.
    void CloseAfterFlush();
    void Close();
    bool IsOpen() const { return !isClosed_ && !isClosing_; }

    uint64_t Id() const { return id_; }
    const std::string& RemoteAddress() const { return remoteAddress_; }
    bool IsLoopback() const { return isLoopback_; }
    int32_t AccountId() const { return accountId_; }
    bool IsSignedIn() const { return accountId_ != 0; }
    void SetAccount(int32_t accountId) { accountId_ = accountId; }

    SteadyTime ConnectedAt() const { return connectedAt_; }
    SteadyTime LastFrameAt() const { return lastFrameAt_; }

    // A malformed or refused frame; the tenth closes the session.
    void CountRefused(const char* what);

    // On the game screen of a table (see PACKET_PLAY_WITH_FRIEND): from the table it was sent
    // or rejoined until it folds, asks for another game or accepts an invitation.
    bool isOnGameScreen = false;

private:
    asio::awaitable<void> ReadLoop();
    asio::awaitable<void> WriteLoop();
    bool TakeFrameAllowance();

    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;
    asio::ip::tcp::socket& Socket();

    std::variant<asio::ip::tcp::socket, TlsStream> stream_;
    asio::steady_timer writeSignal_;
    GameServer& server_;
    const ServerConfig& config_;
    uint64_t id_;
    std::string remoteAddress_;
    bool isLoopback_ = false;
    int32_t accountId_ = 0;
    std::deque<std::vector<uint8_t>> outbox_;
    std::size_t outboxBytes_ = 0;
    bool isClosing_ = false;  // flushing, then closed
    bool isClosed_ = false;
    bool hasEnded_ = false;  // the game has been told
    SteadyTime connectedAt_;
    SteadyTime lastFrameAt_;
    double allowance_;  // frames the rate limit still lets through
    SteadyTime allowanceAt_;
    uint32_t refusedFrames_ = 0;
    uint32_t rateDroppedFrames_ = 0;
};

}  // namespace LettrixServer
