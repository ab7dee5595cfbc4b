// The receive worker runs one asio io_context: the connect and the read loop are one coroutine,
// and sends are posted to it from the main loop. Kill() stops the io_context, which wakes a
// blocked receive at once, and the worker then shuts the socket down.
//
// With TLS the connection counts as connected only after a handshake that verified the server's
// certificate; until then Send() drops requests, so no frame ever leaves in the clear, and a
// failed handshake ends the worker like a refused connect (no second try without TLS).
#include "connector/SocketConnector.h"

#include "connector/PacketBaseOutput.h"
#include "engine/Lettrix.h"
#include "engine/Utf.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolError.h"
#include "protocol/ProtocolLog.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <array>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LettrixGame {

using asio::ip::tcp;

struct SocketConnector::Connection {
    asio::io_context io;
    tcp::socket socket{io};
    // With TLS every read and write goes through `tls`, a stream over `socket`.
    std::optional<asio::ssl::context> tlsContext;
    std::optional<asio::ssl::stream<tcp::socket&>> tls;
    std::string certificateFault;  // why the verification refused the server, for the log
    asio::steady_timer pause{io};
    // Keeps the worker serving sends after the read loop has ended, until Kill().
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepServing;
    std::atomic<bool> isConnected{false};
    std::atomic<bool> isWorkerRunning{true};
    std::atomic<bool> isStopping{false};
    // Touched only on the worker: the frames waiting to be written, oldest first.
    std::deque<std::vector<std::uint8_t>> outgoing;
    std::size_t outgoingBytes = 0;
};

namespace {

// How often a worker whose inbox is full looks again.
constexpr std::chrono::milliseconds inboxFullWait{20};

std::string ErrorLine(const asio::error_code& error) {
    return error.message() + " Error code: " + std::to_string(error.value());
}

template <typename Connection, typename Token>
auto ReadSome(Connection* connection, asio::mutable_buffer buffer, Token&& token) {
    if (connection->tls) return connection->tls->async_read_some(buffer, std::forward<Token>(token));
    return connection->socket.async_read_some(buffer, std::forward<Token>(token));
}

template <typename Connection, typename Handler>
void WriteAll(Connection* connection, asio::const_buffer bytes, Handler&& handler) {
    if (connection->tls) {
        asio::async_write(*connection->tls, bytes, std::forward<Handler>(handler));
    } else {
        asio::async_write(connection->socket, bytes, std::forward<Handler>(handler));
    }
}

// Writes the queued frames one at a time, so two frames never interleave on the stream.
void WriteNext(auto* connection) {
    WriteAll(connection, asio::buffer(connection->outgoing.front()),
             [connection](const asio::error_code& error, std::size_t) {
                 if (error) {
                     if (!connection->isStopping) ProtocolLog(LogLevel::Error, ErrorLine(error));
                     connection->outgoing.clear();
                     connection->outgoingBytes = 0;
                     return;
                 }
                 connection->outgoingBytes -= connection->outgoing.front().size();
                 connection->outgoing.pop_front();
                 if (!connection->outgoing.empty()) WriteNext(connection);
             });
}

// One frame decoded whole, as the decoders of the packet classes read it; throws ProtocolError
// when its id has no decoder or its body is short.
ServerMessage DecodeFrame(const std::vector<std::uint8_t>& packet) {
    ProtocolTrace("SIZE = " + std::to_string(packet.size()));
    ProtocolTrace("SIZE ARRAY = " + std::to_string(packet.size()));
    ProtocolTrace("READ");
    if (ProtocolTraceEnabled() && packet.size() >= 2)
        ProtocolTrace("PACKET_BASE_INPUT_ID = " +
                      std::to_string(static_cast<std::int16_t>(packet[0] << 8 | packet[1])));
    return DecodeServerMessage(packet, TextDecoding::Lenient);
}

// Hands the message to the main thread; while the inbox is full the worker waits (and stops
// reading), so the messages keep their order and the queue its bound.
template <typename Connection>
asio::awaitable<bool> HandOver(Connection* connection, ServerInbox& inbox, ServerMessage message) {
    asio::error_code error;
    while (!inbox.TryPush(message)) {
        connection->pause.expires_after(inboxFullWait);
        co_await connection->pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (connection->isStopping) co_return false;
    }
    co_return true;
}

template <typename Connection>
asio::awaitable<void> ReadFrames(Connection* connection, const ConnectorSettings& settings, ServerInbox& inbox) {
    FrameAssembler frames(FrameDirection::ServerMessage, settings.maxFrameBytes);
    std::array<std::uint8_t, 4096> received{};
    std::vector<std::uint8_t> packet;
    asio::error_code error;
    while (!connection->isStopping) {
        const FrameStatus status = frames.Next(packet);
        if (status == FrameStatus::Frame) {
            ProtocolTrace("ExpectedSize" + std::to_string(packet.size()));
            std::optional<ServerMessage> message;
            try {
                message = DecodeFrame(packet);
            } catch (const ProtocolError& failure) {
                // The stream can no longer be read in step with the server; sends go on and the
                // controller's ping finds that nothing answers.
                ProtocolLog(LogLevel::Error, std::string("receive worker stopped: ") + failure.what());
                co_return;
            }
            if (!co_await HandOver(connection, inbox, std::move(*message))) co_return;
            if (settings.onMessage) settings.onMessage();
            connection->pause.expires_after(settings.pauseAfterFrame);
            co_await connection->pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        if (status == FrameStatus::BadLength) {
            ProtocolLog(LogLevel::Error,
                        "bad frame length " + std::to_string(*frames.BadLengthField()) + ": connection closed");
            connection->isConnected = false;
            connection->socket.shutdown(tcp::socket::shutdown_both, error);
            connection->socket.close(error);
            co_return;
        }
        const std::size_t count =
            co_await ReadSome(connection, asio::buffer(received), asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            if (connection->isStopping) co_return;
            if (const std::optional<std::size_t> partial = frames.PartialPacketBytes()) {
                ProtocolLog(LogLevel::Warning, "ReceiveError size=" + std::to_string(*partial));
            } else if (frames.BufferedBytes() > 0) {
                ProtocolLog(LogLevel::Warning, "ReceiveError0");
            }
            ProtocolLog(LogLevel::Info, "connection ended: " + error.message());
            connection->isConnected = false;
            co_return;
        }
        frames.Append(std::span(received).first(count));
    }
}

// TLS 1.2 or later, trusting the given PEM file or else the system's certificates. False, with
// the reason logged, when the trusted certificates cannot be read.
bool PrepareTls(asio::ssl::context& context, const std::string& caFile) {
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
    asio::error_code error;
    if (caFile.empty()) {
        context.set_default_verify_paths(error);
    } else {
        context.load_verify_file(caFile, error);
    }
    if (error) {
        ProtocolLog(LogLevel::Error, "TLS: cannot read the trusted certificates " +
                                         (caFile.empty() ? std::string("of the system") : "from " + caFile) + ": " +
                                         error.message());
        return false;
    }
    context.set_verify_mode(asio::ssl::verify_peer);
    return true;
}

std::string HandshakeFault(const asio::error_code& error, const std::string& certificateFault) {
    if (!certificateFault.empty()) return "the server's certificate does not verify: " + certificateFault;
    if (error == asio::ssl::error::stream_truncated || error == asio::error::eof)
        return "the server closed the connection (" + error.message() + "; is TLS served on this port?)";
    return error.message();
}

// The handshake over the connected socket: the chain must verify and the server's certificate
// must name `host` (a DNS name, or the IP address when the host is given as one).
template <typename Connection>
asio::awaitable<bool> Handshake(Connection* connection, const std::string& host, bool isAddress) {
    asio::ssl::stream<tcp::socket&>& stream = connection->tls.emplace(connection->socket, *connection->tlsContext);
    stream.set_verify_mode(asio::ssl::verify_peer);
    stream.set_verify_callback([connection, host, matchesHost = asio::ssl::host_name_verification(host)](
                                   bool isChainValid, asio::ssl::verify_context& context) {
        if (!isChainValid) {
            connection->certificateFault =
                X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.native_handle()));
            return false;
        }
        if (matchesHost(isChainValid, context)) return true;
        connection->certificateFault = "it is not issued for " + host;
        return false;
    });
    // Server name indication carries DNS names only, never an address.
    if (!isAddress && SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()) != 1) {
        ProtocolLog(LogLevel::Error, "TLS: the server name " + host + " cannot be sent");
        co_return false;
    }
    asio::error_code error;
    co_await stream.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        if (!connection->isStopping)
            ProtocolLog(LogLevel::Error, "TLS handshake with " + host +
                                             " failed: " + HandshakeFault(error, connection->certificateFault));
        co_return false;
    }
    ProtocolLog(LogLevel::Info,
                std::string("TLS: ") + SSL_get_version(stream.native_handle()) + ", certificate verified for " + host);
    co_return true;
}

template <typename Connection>
asio::awaitable<void> ConnectAndRead(Connection* connection, ConnectorSettings settings, std::int32_t port,
                                     ServerInbox& inbox) {
    asio::error_code error;
    tcp::endpoint endpoint;
    const asio::ip::address literal = asio::ip::make_address(settings.host, error);
    const bool isAddress = !error;
    if (isAddress) {
        endpoint = tcp::endpoint(literal, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(connection->io);
        const tcp::resolver::results_type results = co_await resolver.async_resolve(
            tcp::v4(), settings.host, std::to_string(port), asio::redirect_error(asio::use_awaitable, error));
        if (error || results.empty()) {
            ProtocolLog(LogLevel::Error,
                        "cannot resolve " + settings.host + ": " + (error ? error.message() : "no address"));
            co_return;
        }
        endpoint = results.begin()->endpoint();
    }
    ProtocolLog(LogLevel::Info, endpoint.address().to_string());
    // The record's uploadURL was set by Start() on the main thread.
    ProtocolLog(LogLevel::Info, Utf16ToUtf8(settings.webAddress));
    ProtocolLog(LogLevel::Info, "Port = " + std::to_string(port));
    if (settings.useTls &&
        !PrepareTls(connection->tlsContext.emplace(asio::ssl::context::tls_client), settings.tlsCaFile)) {
        ProtocolLog(LogLevel::Info, "Connected = False");
        co_return;
    }
    co_await connection->socket.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, error));
    ProtocolLog(LogLevel::Info, "Connecting");
    if (error) {
        if (connection->isStopping) co_return;
        ProtocolLog(LogLevel::Error, "connect failed: " + error.message());
        ProtocolLog(LogLevel::Info, "Connected = False");
        co_return;
    }
    connection->socket.set_option(tcp::no_delay(true), error);
    if (settings.useTls && !co_await Handshake(connection, settings.host, isAddress)) {
        if (!connection->isStopping) ProtocolLog(LogLevel::Info, "Connected = False");
        co_return;
    }
    connection->isConnected = true;
    connection->keepServing.emplace(connection->io.get_executor());
    ProtocolLog(LogLevel::Info, "Connected = True");
    co_await ReadFrames(connection, settings, inbox);
}

}  // namespace

SocketConnector::SocketConnector(ConnectorSettings settings) : settings_(std::move(settings)) {}

SocketConnector::~SocketConnector() {
    Kill();
}

void SocketConnector::Start() {
    Kill();
    const std::int32_t port = Lettrix::port;
    Lettrix::uploadURL = settings_.webAddress;
    auto connection = std::make_shared<Connection>();
    {
        std::lock_guard guard(mutex_);
        connection_ = connection;
    }
    worker_ = std::thread([this, connection, port] { Connect(*connection, port); });
}

void SocketConnector::Connect(Connection& connection, std::int32_t port) {
    asio::co_spawn(connection.io, ConnectAndRead(&connection, settings_, port, inbox_), asio::detached);
    try {
        connection.io.run();
    } catch (const std::exception& failure) {
        // Decoding failures are handled in the read loop; anything else ends the worker here
        // instead of the process.
        ProtocolLog(LogLevel::Error, std::string("receive worker failed: ") + failure.what());
    }
    // Stopped by Kill(), or nothing left to do after a failed connect.
    asio::error_code error;
    connection.isConnected = false;
    connection.socket.shutdown(tcp::socket::shutdown_both, error);
    connection.socket.close(error);
    connection.isWorkerRunning = false;
}

void SocketConnector::Send(const PacketBaseOutput& packet) {
    std::vector<std::uint8_t> frame = packet.getBytesToSend();
    std::lock_guard guard(mutex_);
    if (!connection_ || !connection_->isConnected) {
        ProtocolLog(LogLevel::Error, ErrorLine(asio::error::not_connected));
        return;
    }
    Connection* connection = connection_.get();
    asio::post(connection->io, [connection, frame = std::move(frame), limit = settings_.maxPendingSendBytes]() mutable {
        if (connection->outgoingBytes + frame.size() > limit) {
            ProtocolLog(LogLevel::Error,
                        "send queue full: request of " + std::to_string(frame.size()) + " bytes dropped");
            return;
        }
        connection->outgoingBytes += frame.size();
        connection->outgoing.push_back(std::move(frame));
        if (connection->outgoing.size() == 1) WriteNext(connection);
    });
    ProtocolTrace("Send = True");  // the write is always still in progress when Send returns
}

void SocketConnector::Kill() {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard guard(mutex_);
        connection = std::move(connection_);
    }
    if (connection) {
        connection->isStopping = true;
        connection->io.stop();  // wakes the worker wherever it waits
    }
    if (worker_.joinable()) worker_.join();
}

std::optional<ServerMessage> SocketConnector::TakeMessage() {
    return inbox_.TakeOldest();
}

bool SocketConnector::HasMessage() const {
    return WaitingMessages() > 0;
}

std::size_t SocketConnector::WaitingMessages() const {
    return inbox_.Size();
}

bool SocketConnector::IsConnected() const {
    std::lock_guard guard(mutex_);
    return connection_ && connection_->isConnected;
}

bool SocketConnector::IsWorkerRunning() const {
    std::lock_guard guard(mutex_);
    return connection_ && connection_->isWorkerRunning;
}

}  // namespace LettrixGame
