// The TCP connection to the game server: a worker thread that resolves the host, connects and
// then receives frames, decoding each one into the shared record; sends that never block the
// caller; and a Kill() that really ends the worker. Optionally the same frames travel inside
// TLS, with the server's certificate verified against the configured host.
//
// Threads: Start, Send, Kill, IsConnected and the destructor belong to the main loop. The
// worker applies each message under Lettrix::lock, so the main loop must not hold that lock
// while it calls Start() or Kill() or destroys the connector (each waits for the worker), nor
// while it sends a request that reads the record (PacketInviteFriendOutput, PacketAddLikeOutput).
#pragma once
#include "protocol/Framing.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace LettrixGame {

class PacketBaseOutput;

struct ConnectorSettings {
    std::string host = "127.0.0.1";                        // the game server's host name or address
    std::u16string webAddress = u"http://127.0.0.1:8284";  // the same host's HTTP base, for uploadURL
    // After each decoded frame the worker waits this long, so the main loop runs between the
    // effects of two frames (the server relies on at most five frames a second).
    std::chrono::milliseconds pauseAfterFrame{200};
    std::size_t maxFrameBytes = defaultMaxFrameBytes;
    std::size_t maxPendingSendBytes = 512 * 1024;  // a peer that stops reading cannot grow the queue without end
    // The whole connection inside TLS 1.2 or later. The server's certificate must chain to a
    // trusted one and name `host`; a connection that fails either never carries a frame.
    bool useTls = false;
    std::string tlsCaFile{};  // PEM file of trusted certificates; empty: the system's own
};

class SocketConnector {
public:
    explicit SocketConnector(ConnectorSettings settings = {});
    ~SocketConnector();  // Kill()
    SocketConnector(const SocketConnector&) = delete;
    SocketConnector& operator=(const SocketConnector&) = delete;

    // Stops the previous worker, if any, and starts a new one on Connect() with a new socket,
    // for the port in Lettrix::port at this moment.
    void Start();
    // Queues the request's frame for sending and returns at once. A request that cannot be
    // encoded throws ProtocolError here; one sent while not connected is logged and dropped.
    void Send(const PacketBaseOutput& packet);
    // Shuts the connection down and ends the worker; returns once it has ended. Does nothing
    // when no worker runs.
    void Kill();

    // True from a successful connect (with TLS: a verified handshake) until the connection
    // closes, fails or is killed.
    bool IsConnected() const;
    // True while a worker thread exists that has not ended (it may only be serving sends).
    bool IsWorkerRunning() const;

private:
    struct Connection;

    // The worker's body: resolve, connect, then Read() until the connection ends or Kill().
    void Connect(Connection& connection, std::int32_t port);

    ConnectorSettings settings_;
    mutable std::mutex mutex_;                // guards connection_ for Send and Kill
    std::shared_ptr<Connection> connection_;  // the current connection; null when there is none
    std::thread worker_;
};

}  // namespace LettrixGame
