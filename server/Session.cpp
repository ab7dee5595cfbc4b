// The session's reader and writer coroutines.
#include "server/Session.h"

#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"
#include "server/Shards.h"

#include "protocol/Framing.h"
#include "protocol/PacketTypeID.h"
#include "protocol/ProtocolError.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>

namespace LettrixServer {

using LettrixGame::FrameDirection;

namespace {

// Runs one client connection: it decodes incoming frames for the game and batches outgoing ones.
// Start spawns ReadLoop, which does the TLS handshake if there is one, marks the stream ready,
// then passes requests to the server one at a time. Send queues a frame and StartWrite sends the
// queue; OnWritten calls StartWrite again, so one write is under way at a time. Queue and counters
// belong to the session's shard, so Send, CloseAfterFlush, Close and CountRefused post themselves
// there when called from another. Errors and exceeded limits end in Close, which tells the server
// once.
asio::ip::tcp::socket& Lowest(asio::ip::tcp::socket& socket) {
    return socket;
}
asio::ip::tcp::socket& Lowest(asio::ssl::stream<asio::ip::tcp::socket>& stream) {
    return stream.next_layer();
}

std::variant<asio::ip::tcp::socket, asio::ssl::stream<asio::ip::tcp::socket>> MakeStream(asio::ip::tcp::socket socket,
                                                                                         asio::ssl::context* tls) {
    if (tls == nullptr) return socket;
    return asio::ssl::stream<asio::ip::tcp::socket>(std::move(socket), *tls);
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, asio::ssl::context* tls, GameServer& server, Shard& shard,
                 const ServerConfig& config, uint64_t id)
    : stream_(MakeStream(std::move(socket), tls)),
      server_(server),
      shard_(shard),
      config_(config),
      id_(id),
      connectedAt_(std::chrono::steady_clock::now()),
      lastFrameAt_(connectedAt_),
      allowance_(config.frameBurst),
      allowanceAt_(connectedAt_) {
    // A peer already gone has no remote endpoint: the address then stays empty and the session
    // does not count as loopback.
    std::error_code error;
    const auto endpoint = Socket().remote_endpoint(error);
    if (!error) {
        remoteAddress_ = endpoint.address().to_string();
        isLoopback_ = endpoint.address().is_loopback();
    }
    Socket().set_option(asio::ip::tcp::no_delay(true), error);
}

asio::ip::tcp::socket& Session::Socket() {
    return std::visit([](auto& stream) -> asio::ip::tcp::socket& { return Lowest(stream); }, stream_);
}

// Separate from the constructor because shared_from_this needs a shared_ptr that already owns the
// session.
void Session::Start() {
    auto self = shared_from_this();
    asio::co_spawn(
        Socket().get_executor(), [self]() { return self->ReadLoop(); }, asio::detached);
}

void Session::Send(std::vector<uint8_t> frame) {
    if (!IsOpen()) return;
    // Comes before the shard check: a relayed session hands the frame on from the calling thread
    // and uses neither queue nor socket.
    if (relay_) {
        relay_(std::move(frame));
        return;
    }
    if (!shard_.IsCurrent()) {
        shard_.Post([self = shared_from_this(), frame = std::move(frame)]() mutable { self->Send(std::move(frame)); });
        return;
    }
    // Counts what waits, not the batch being written, which StartWrite has already taken out of
    // both numbers. A frame that brings the bytes exactly to the cap still fits.
    if (outbox_.size() >= config_.outboxFrames || outboxBytes_ + frame.size() > config_.outboxBytes) {
        LogWarning("session {}: account {} does not drain its messages; closing", id_, AccountId());
        Close();
        return;
    }
    outboxBytes_ += frame.size();
    outbox_.push_back(std::move(frame));
    StartWrite();
}

void Session::StartWrite() {
    if (isWriting_ || !isStreamReady_ || isClosed_) return;
    if (outbox_.empty()) {
        // The queue has run dry: if CloseAfterFlush was called, this is where the close happens.
        if (isClosing_) Close();
        return;
    }
    // Whatever queued up while the last write was under way goes out in one write.
    writing_.clear();
    for (const std::vector<uint8_t>& frame : outbox_) writing_.insert(writing_.end(), frame.begin(), frame.end());
    outbox_.clear();
    outboxBytes_ = 0;
    isWriting_ = true;
    // writing_ has to stay unchanged until OnWritten, as asio reads straight from it; isWriting_
    // guards that, and self keeps the session alive meanwhile.
    std::visit(
        [this](auto& stream) {
            asio::async_write(
                stream, asio::buffer(writing_),
                [self = shared_from_this()](const std::error_code& error, std::size_t) { self->OnWritten(error); });
        },
        stream_);
}

void Session::OnWritten(const std::error_code& error) {
    isWriting_ = false;
    if (error) {
        Close();
        return;
    }
    StartWrite();
}

void Session::CloseAfterFlush() {
    if (!IsOpen()) return;
    if (!shard_.IsCurrent()) {
        shard_.Post([self = shared_from_this()] { self->CloseAfterFlush(); });
        return;
    }
    // From here IsOpen is false, so Send takes no more frames. With a ready stream, nothing queued
    // and no write under way, StartWrite closes at once; otherwise a later StartWrite does.
    isClosing_ = true;
    StartWrite();
}

void Session::Close() {
    if (isClosed_) return;
    if (!shard_.IsCurrent()) {
        shard_.Post([self = shared_from_this()] { self->Close(); });
        return;
    }
    // Set before the socket closes, so pending reads and writes that end with an error find the
    // session closed and Close returns at once.
    isClosed_ = true;
    std::error_code ignored;
    Socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    Socket().close(ignored);
    if (!hasEnded_) {
        hasEnded_ = true;
        server_.OnSessionClosed(shared_from_this());
    }
}

void Session::CountRefused(const char* what) {
    if (!shard_.IsCurrent()) {
        // The pointer is posted, not the text, so what must outlive the call, as a string literal
        // does.
        shard_.Post([self = shared_from_this(), what] { self->CountRefused(what); });
        return;
    }
    LogInfo("session {}: account {}: {}", id_, AccountId(), what);
    if (++refusedFrames_ >= config_.maxMalformedFrames) {
        LogWarning("session {}: {} malformed or refused frames; closing", id_, refusedFrames_);
        Close();
    }
}

// A bucket of allowance that refills with time up to the burst. With a burst of 40 and 10 frames a
// second, an empty bucket holds 5 after half a second and is full after four. Below 1 the frame is
// refused, but the fraction gathered is kept.
bool Session::TakeFrameAllowance() {
    const SteadyTime now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - allowanceAt_).count();
    allowanceAt_ = now;
    allowance_ = std::min(config_.frameBurst, allowance_ + seconds * config_.framesPerSecond);
    if (allowance_ < 1.0) return false;
    allowance_ -= 1.0;
    return true;
}

asio::awaitable<void> Session::ReadLoop() {
    auto self = shared_from_this();
    // One read takes whatever arrived; the assembler cuts it into frames (a frame split across
    // reads, or many frames in one, alike) and never buffers more than one frame's cap.
    LettrixGame::FrameAssembler frames(FrameDirection::Request, config_.maxFrameBytes + 4);
    std::vector<uint8_t> received(8192);
    std::vector<uint8_t> packet;
    std::error_code error;
    if (auto* tls = std::get_if<TlsStream>(&stream_)) {
        co_await tls->async_handshake(asio::ssl::stream_base::server, asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            LogInfo("session {}: TLS handshake failed: {}", id_, error.message());
            Close();
            co_return;
        }
    }
    // Writing starts once the stream is ready (after the TLS handshake).
    isStreamReady_ = true;
    StartWrite();
    while (!isClosed_) {
        const std::size_t got = co_await std::visit(
            [&](auto& stream) {
                return stream.async_read_some(asio::buffer(received), asio::redirect_error(asio::use_awaitable, error));
            },
            stream_);
        if (error || isClosed_) break;
        frames.Append(std::span(received.data(), got));
        for (;;) {
            const LettrixGame::FrameStatus status = frames.Next(packet);
            if (status == LettrixGame::FrameStatus::NeedMore) break;
            if (status == LettrixGame::FrameStatus::BadLength) {
                LogWarning("session {}: frame length {} out of bounds; closing", id_,
                           frames.BadLengthField().value_or(0));
                // A bad length leaves no way to find where the next frame starts, so the
                // connection ends instead of skipping the frame.
                Close();
                co_return;
            }
            lastFrameAt_ = std::chrono::steady_clock::now();
            if (isClosing_ || isClosed_) continue;  // leaving: nothing more is served
            // Checked before decoding, so frames over the rate cost no decoding and reach no
            // handler. Their count runs for the whole session, and reaching the cap closes it.
            if (!TakeFrameAllowance()) {
                if (++rateDroppedFrames_ >= config_.maxRateDroppedFrames) {
                    LogWarning("session {}: {} frames over the rate limit; closing", id_, rateDroppedFrames_);
                    Close();
                    co_return;
                }
                continue;
            }
            std::optional<LettrixGame::Request> request;
            try {
                request = LettrixGame::DecodeRequest(packet);
            } catch (const LettrixGame::ProtocolError& problem) {
                // The id is the first two bytes, high byte first: 01 2C gives 300.
                const int16_t id = static_cast<int16_t>((packet[0] << 8) | packet[1]);
                LogInfo("session {}: dropped a malformed frame (id {}): {}", id_, id, problem.what());
                CountRefused("malformed frame");
                continue;
            }
            // The next frame is not taken until the handler is done, which keeps requests in
            // arrival order and stops reading from a client that is ahead of the server.
            co_await server_.Handle(self, *request);
        }
    }
    Close();
}

}  // namespace LettrixServer
