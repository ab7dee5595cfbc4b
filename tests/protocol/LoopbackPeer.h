// A stand-in game server for transport tests: one listening socket on 127.0.0.1 with a port
// of the system's choosing, one accepted connection, and byte-level writes and reads with
// deadlines so that a fault fails the test instead of hanging it.
#pragma once
#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

namespace LettrixGame {

class LoopbackPeer {
public:
    LoopbackPeer() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        acceptor_.non_blocking(true);
    }

    std::int32_t Port() const { return acceptor_.local_endpoint().port(); }
    void StopListening() { acceptor_.close(); }

    void Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        if (socket_.is_open()) Close();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            asio::error_code error;
            acceptor_.accept(socket_, error);
            if (!error) break;
            if (error != asio::error::would_block || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("no connection");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        socket_.set_option(asio::ip::tcp::no_delay(true));
        socket_.non_blocking(true);
    }

    void Write(std::span<const std::uint8_t> bytes) {
        socket_.non_blocking(false);
        asio::write(socket_, asio::buffer(bytes.data(), bytes.size()));
        socket_.non_blocking(true);
    }

    // Exactly count bytes, or nullopt when the connection ends or the time runs out first.
    std::optional<std::vector<std::uint8_t>> Read(std::size_t count,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::vector<std::uint8_t> bytes(count);
        std::size_t have = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (have < count) {
            asio::error_code error;
            have += socket_.read_some(asio::buffer(bytes.data() + have, count - have), error);
            if (error == asio::error::would_block) {
                if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else if (error) {
                return std::nullopt;
            }
        }
        return bytes;
    }

    // True once the other side has closed the connection.
    bool SeesEndOfStream(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::uint8_t byte = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            asio::error_code error;
            socket_.read_some(asio::buffer(&byte, 1), error);
            if (error == asio::error::eof || error == asio::error::connection_reset) return true;
            if (error && error != asio::error::would_block) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    void Close() {
        asio::error_code error;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, error);
        socket_.close(error);
    }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_{io_};
};

}  // namespace LettrixGame
