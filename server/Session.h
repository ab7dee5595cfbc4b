// One TCP connection: a reader that cuts bounded request frames and hands each decoded request
// to the game in arrival order (waiting while the game works on it), and a writer that drains a
// bounded queue of outgoing frames. It lives on one shard; the other shards may send to it,
// close it and read its account and state, and what they ask of it is posted to its shard.
#pragma once
#include "protocol/Codec.h"

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl/context.hpp>
#include <asio/ssl/stream.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace LettrixServer {

class GameServer;
class Shard;
struct ServerConfig;

using SteadyTime = std::chrono::steady_clock::time_point;

class Session : public std::enable_shared_from_this<Session> {
public:
    // tls: the listener's TLS context, or null for the plain protocol.
    // The socket belongs to the shard's io_context already.
    Session(asio::ip::tcp::socket socket, asio::ssl::context* tls, GameServer& server, Shard& shard,
            const ServerConfig& config, uint64_t id);

    // On the session's shard.
    void Start();

    // Queues a frame; a session whose queue is over its cap is closed (it does not drain). From
    // another shard the frame is posted to this one, so each shard's frames keep their order.
    void Send(std::vector<uint8_t> frame);
    template <typename Body>
    void Send(const Body& body) {
        Send(LettrixGame::EncodeFrame(body));
    }
    // Sends what is queued, then closes; later frames are dropped.
    void CloseAfterFlush();
    void Close();
    bool IsOpen() const {
        return !isClosed_.load(std::memory_order_acquire) && !isClosing_.load(std::memory_order_acquire);
    }

    Shard& Home() const { return shard_; }
    uint64_t Id() const { return id_; }
    const std::string& RemoteAddress() const { return remoteAddress_; }
    bool IsLoopback() const { return isLoopback_; }
    int32_t AccountId() const { return accountId_.load(std::memory_order_acquire); }
    bool IsSignedIn() const { return AccountId() != 0; }
    void SetAccount(int32_t accountId) { accountId_.store(accountId, std::memory_order_release); }

    // On the session's shard.
    SteadyTime ConnectedAt() const { return connectedAt_; }
    SteadyTime LastFrameAt() const { return lastFrameAt_; }

    // A malformed or refused frame; the tenth closes the session.
    void CountRefused(const char* what);

    // On the game screen of a table (see PACKET_PLAY_WITH_FRIEND): from the table it was sent
    // or rejoined until it folds, asks for another game or accepts an invitation.
    bool IsOnGameScreen() const { return isOnGameScreen_.load(std::memory_order_acquire); }

    // A stand-in on a table's owner node for a player connected to another node: it has no
    // socket, and what is sent to it goes to that node (set before the session is used).
    void RelayTo(std::function<void(std::vector<uint8_t>)> relay) { relay_ = std::move(relay); }
    void SetOnGameScreen(bool isOn) { isOnGameScreen_.store(isOn, std::memory_order_release); }

private:
    asio::awaitable<void> ReadLoop();
    // Writes everything queued as one batch unless a write is under way; its end starts the next.
    void StartWrite();
    void OnWritten(const std::error_code& error);
    bool TakeFrameAllowance();

    using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;
    asio::ip::tcp::socket& Socket();

    std::variant<asio::ip::tcp::socket, TlsStream> stream_;
    GameServer& server_;
    Shard& shard_;
    const ServerConfig& config_;
    uint64_t id_;
    std::string remoteAddress_;
    bool isLoopback_ = false;
    std::atomic<int32_t> accountId_{0};
    std::atomic<bool> isOnGameScreen_{false};
    std::deque<std::vector<uint8_t>> outbox_;
    std::size_t outboxBytes_ = 0;
    std::vector<uint8_t> writing_;  // the batch being written
    bool isWriting_ = false;
    bool isStreamReady_ = false;          // after the TLS handshake, at once for the plain protocol
    std::atomic<bool> isClosing_{false};  // flushing, then closed
    std::atomic<bool> isClosed_{false};
    bool hasEnded_ = false;  // the game has been told
    SteadyTime connectedAt_;
    SteadyTime lastFrameAt_;
    double allowance_;  // frames the rate limit still lets through
    SteadyTime allowanceAt_;
    uint32_t refusedFrames_ = 0;
    uint32_t rateDroppedFrames_ = 0;
    std::function<void(std::vector<uint8_t>)> relay_;
};

}  // namespace LettrixServer
