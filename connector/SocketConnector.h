// The TCP connection to the game server: a worker thread that resolves the host, connects and
// then receives frames, decoding each one whole into a message that it hands to the main thread
// through a bounded inbox; sends that never block the caller; and a Kill() that really ends the
// worker. Optionally the same frames travel inside TLS, with the server's certificate verified
// against the configured host.
//
// Threads: Start, Send, TakeMessage, Kill, IsConnected and the destructor belong to the main
// loop, which applies each taken message (ApplyServerMessage) and so is the only writer of the
// shared record. The worker touches the record not at all; Lettrix::lock guards the inbox only.
#pragma once
#include "connector/ServerInbox.h"

#include "protocol/Codec.h"
#include "protocol/Framing.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace LettrixGame {

class PacketBaseOutput;

struct ConnectorSettings {
    std::string host = "127.0.0.1";                        // the game server's host name or address
    std::u16string webAddress = u"http://127.0.0.1:8284";  // the same host's HTTP base, for uploadURL
    // After each decoded frame the worker waits this long before it reads the next, so the
    // messages reach the main loop at no more than five a second (the server relies on it).
    std::chrono::milliseconds pauseAfterFrame{200};
    std::size_t maxFrameBytes = defaultMaxFrameBytes;
    std::size_t maxPendingSendBytes = 512 * 1024;  // a peer that stops reading cannot grow the queue without end
    // The whole connection inside TLS 1.2 or later. The server's certificate must chain to a
    // trusted one and name `host`; a connection that fails either never carries a frame.
    bool useTls = false;
    std::string tlsCaFile{};  // PEM file of trusted certificates; empty: the system's own
    // Called on the worker after each message it has handed over: a main loop at rest wakes.
    std::function<void()> onMessage{};
};

class SocketConnector {
public:
    explicit SocketConnector(ConnectorSettings settings = {});
    ~SocketConnector();  // Kill()
    SocketConnector(const SocketConnector&) = delete;
    SocketConnector& operator=(const SocketConnector&) = delete;

    // Stops the previous worker, if any, and starts a new one on Connect() with a new socket,
    // for the port in Lettrix::port at this moment; sets Lettrix::uploadURL to the web address.
    void Start();
    // Queues the request's frame for sending and returns at once. A request that cannot be
    // encoded throws ProtocolError here; one sent while not connected is logged and dropped.
    void Send(const PacketBaseOutput& packet);
    // The oldest message the worker has decoded and the main loop has not yet taken. Messages
    // outlive a Kill() or a new Start(): what was received is still applied, in order.
    std::optional<ServerMessage> TakeMessage();
    // Whether a message is waiting to be taken.
    bool HasMessage() const;
    // How many messages wait to be taken: never more than the inbox's bound.
    std::size_t WaitingMessages() const;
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
    ServerInbox inbox_;
    mutable std::mutex mutex_;                // guards connection_ for Send and Kill
    std::shared_ptr<Connection> connection_;  // the current connection; null when there is none
    std::thread worker_;
};

}  // namespace LettrixGame
