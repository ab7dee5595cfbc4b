// A loopback relay between a client and a server port that keeps every byte the client sent,
// so a test can see what would have crossed the network. It listens on 127.0.0.1 with a port of
// the system's choosing and serves any number of connections on a thread of its own.
#pragma once
#include <asio.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace LettrixGame {

// Accepts loopback connections, opens a matching one to the server for each, and copies bytes both
// ways while recording the client's direction. The constructor queues the first accept and then
// starts the thread that runs the handlers; each accepted connection queues the next accept. Those
// handlers append to the record under the mutex, and the query methods copy or search it under the
// same mutex.
class RecordingRelay {
public:
    explicit RecordingRelay(std::uint16_t serverPort)
        : server_(asio::ip::address_v4::loopback(), serverPort), acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
        // run() returns as soon as there is no work, so the first accept has to be queued before
        // the thread starts.
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RecordingRelay() {
        // stop() makes run() return even with reads pending. The join then makes sure that no
        // handler is still using the members when they are destroyed.
        io_.stop();
        thread_.join();
    }
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    std::int32_t Port() const { return acceptor_.local_endpoint().port(); }

    int Connections() const {
        std::lock_guard guard(mutex_);
        return connections_;
    }
    std::vector<std::uint8_t> ClientBytes() const {
        std::lock_guard guard(mutex_);
        return clientBytes_;
    }
    bool ClientSent(std::span<const std::uint8_t> bytes) const {
        std::lock_guard guard(mutex_);
        // std::search finds an empty pattern at the beginning of the data, so without this check
        // an empty span would count as sent once anything was recorded.
        return !bytes.empty() &&
               std::search(clientBytes_.begin(), clientBytes_.end(), bytes.begin(), bytes.end()) != clientBytes_.end();
    }

private:
    // The pending handlers share ownership of the pair, so both sockets stay open while either
    // direction is active and close when the last handler lets go.
    struct Link {
        explicit Link(asio::io_context& io) : client(io), server(io) {}
        asio::ip::tcp::socket client, server;
    };

    void Accept() {
        auto link = std::make_shared<Link>(io_);
        acceptor_.async_accept(link->client, [this, link](const asio::error_code& error) {
            if (error) return;
            {
                // The connection is counted before the server is contacted, so it counts even if
                // that connect fails.
                std::lock_guard guard(mutex_);
                ++connections_;
            }
            link->server.async_connect(server_, [this, link](const asio::error_code& connectError) {
                if (connectError) return;
                Pump(link, link->client, link->server, true);
                Pump(link, link->server, link->client, false);
            });
            // Queued without waiting for the server's side, so a slow connect does not hold up the
            // next client.
            Accept();
        });
    }

    // Copies one direction until it ends, then ends the other side's sending too.
    void Pump(const std::shared_ptr<Link>& link, asio::ip::tcp::socket& from, asio::ip::tcp::socket& to,
              bool isFromClient) {
        auto buffer = std::make_shared<std::array<std::uint8_t, 4096>>();
        from.async_read_some(asio::buffer(*buffer), [this, link, &from, &to, isFromClient, buffer](
                                                        const asio::error_code& error, std::size_t count) {
            if (error) {
                asio::error_code ignored;
                // Only sending is shut down, so the receiver sees the end of the stream while the
                // opposite direction can still deliver an answer.
                to.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                return;
            }
            if (isFromClient) {
                // Recorded before the bytes are forwarded, so whatever the server has received is
                // already in the record.
                std::lock_guard guard(mutex_);
                clientBytes_.insert(clientBytes_.end(), buffer->begin(),
                                    buffer->begin() + static_cast<std::ptrdiff_t>(count));
            }
            // The next read starts after this write completes, which keeps the bytes in order. The
            // handler holds the buffer because the write uses its memory until then.
            asio::async_write(
                to, asio::buffer(buffer->data(), count),
                [this, link, &from, &to, isFromClient, buffer](const asio::error_code& writeError, std::size_t) {
                    if (!writeError) Pump(link, from, to, isFromClient);
                });
        });
    }

    asio::io_context io_;
    asio::ip::tcp::endpoint server_;
    asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    mutable std::mutex mutex_;
    int connections_ = 0;
    // Bytes of successive or simultaneous connections go into this one sequence in the order they
    // are read, with no mark between connections.
    std::vector<std::uint8_t> clientBytes_;
};

}  // namespace LettrixGame
