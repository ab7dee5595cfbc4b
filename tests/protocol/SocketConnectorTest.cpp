// The transport against a small peer on loopback: frames however they are split, a peer that
// closes mid-frame, bad lengths, sends, and a Kill() that ends a worker blocked in a receive.
#include "connector/SocketConnector.h"

#include "connector/PacketPingOutput.h"
#include "connector/PacketPlayerMoveOutput.h"
#include "connector/PacketUserWantRevengeOutput.h"
#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "tests/protocol/Bytes.h"
#include "tests/protocol/LogCapture.h"
#include "tests/protocol/LoopbackPeer.h"
#include "tests/protocol/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace LettrixGame {
namespace {

using namespace std::chrono_literals;

// The position of the first line equal to `line` in full. A line that was not logged gives
// lines.size(), so a caller comparing positions must also check the last one against the size.
std::ptrdiff_t LineIndex(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

class SocketConnectorTest : public ::testing::Test {
protected:
    // The connector takes its port from the shared Lettrix record, not from its settings. It is
    // assigned after Reset(), so nothing the reset does to the record can replace the peer's port.
    void SetUp() override {
        Lettrix::Reset();
        UserProfile::getCurrentUser().ResetForTests();
        Lettrix::port = peer_.Port();
    }
    void TearDown() override {
        // The worker is stopped before the shared record is reset, so it cannot run on into the
        // next test's state.
        connector_.Kill();
        Lettrix::Reset();
    }
    // Applies what the worker hands over until the condition holds or five seconds pass.
    bool WaitUntil(const std::function<bool()>& condition) { return WaitUntilApplied(connector_, condition, 5s); }
    // The handshake needs both sides: the connector starts first, the peer accepts, and only then
    // does the wait pump the main loop. Tests that write frames call this first, so the peer has a
    // connection to write to.
    void StartConnected() {
        connector_.Start();
        peer_.Accept();
        ASSERT_TRUE(WaitUntil([&] { return connector_.IsConnected(); }));
    }

    // Members are destroyed in reverse order: the connector goes first, while the peer it talks to
    // and the log capture still exist.
    LogCapture log_;
    LoopbackPeer peer_;
    SocketConnector connector_{ConnectorSettings{.host = "127.0.0.1", .webAddress = u"http://127.0.0.1:9999"}};
};

TEST_F(SocketConnectorTest, ConnectsAndSetsTheUploadAddress) {
    StartConnected();
    // Waited for rather than checked at once, so the test does not depend on the address being set
    // in the same step as the connection flag.
    EXPECT_TRUE(WaitUntil([] { return Lettrix::uploadURL == u"http://127.0.0.1:9999"; }));
    EXPECT_TRUE(log_.Contains("Port = " + std::to_string(peer_.Port())));
    EXPECT_TRUE(log_.Contains("Connected = True"));
}

// Through /etc/hosts: the tests send nothing beyond loopback, not even a DNS query.
TEST_F(SocketConnectorTest, ResolvesAHostName) {
    SocketConnector byName(ConnectorSettings{.host = "localhost"});
    byName.Start();
    peer_.Accept();
    EXPECT_TRUE(WaitUntil([&] { return byName.IsConnected(); }));
    EXPECT_TRUE(log_.Contains("127.0.0.1"));
}

TEST_F(SocketConnectorTest, CollectsAFrameSplitIntoOneBytePieces) {
    StartConnected();
    // Set by hand so that the ping has something to clear: the final wait needs both flags to
    // change.
    Lettrix::isWaitingForAnswer = true;
    // A server frame's length counts its own four bytes: 06 is four length bytes plus the two-byte
    // ID 00 21, with no body.
    const std::vector<std::uint8_t> ping = Bytes("00 00 00 06 00 21");
    // Stops one short of the end, so five of the six bytes go out here. The pause gives the worker
    // time to receive each piece before the next is written.
    for (std::size_t k = 0; k + 1 < ping.size(); ++k) {
        peer_.Write(std::span(ping).subspan(k, 1));
        std::this_thread::sleep_for(3ms);
    }
    // Anything decoded too early would still be waiting in the inbox, so it is applied before the
    // flag is checked. Without this call the check below could pass on a frame that was already
    // decoded.
    ApplyReceived(connector_);
    EXPECT_FALSE(Lettrix::pingIsDone) << "a frame was decoded before its last byte";
    peer_.Write(std::span(ping).last(1));
    EXPECT_TRUE(WaitUntil([] { return Lettrix::pingIsDone && !Lettrix::isWaitingForAnswer; }));
    EXPECT_TRUE(log_.Contains("ExpectedSize2"));
}

TEST_F(SocketConnectorTest, DecodesSeveralFramesOfOneSegmentInOrder) {
    StartConnected();
    // All three frames leave in one write. The reader must therefore keep the bytes that follow a
    // finished frame and start the next frame from them.
    const std::vector<std::uint8_t> segment =
        Concat(Concat(EncodeFrame(DeleteTableMessage{.tableID = 7}), EncodeFrame(PingMessage{})),
               EncodeFrame(GetMoveTimeMessage{.elapsedMs = 5000}));
    peer_.Write(segment);
    // Waiting for the last frame's effect is enough: with messages applied in order, the two
    // before it have been handled by then. The 5000 ms show up in the log as "TurnStartedAt5".
    ASSERT_TRUE(WaitUntil([] { return Lettrix::serverTimeCorrect == 5000; }));
    const std::vector<std::string> lines = log_.Lines();
    const std::ptrdiff_t deleted = LineIndex(lines, "Table7Deleted");
    const std::ptrdiff_t ping = LineIndex(lines, "PingFromServer");
    const std::ptrdiff_t moveTime = LineIndex(lines, "TurnStartedAt5");
    EXPECT_LT(deleted, ping);
    EXPECT_LT(ping, moveTime);
    // A missing line has the index lines.size(). Together with the two comparisons above, this one
    // proves that all three lines were logged.
    EXPECT_LT(moveTime, static_cast<std::ptrdiff_t>(lines.size()));
}

// A main loop that falls behind slows the reading down: the inbox never holds more than its
// bound, and every message still arrives, in order.
TEST_F(SocketConnectorTest, HoldsNoMoreThanTheInboxBoundAndLosesNothing) {
    // No pause after a frame, so the worker is held back by the inbox alone and not by its own
    // pacing.
    SocketConnector unpaced(ConnectorSettings{.host = "127.0.0.1", .pauseAfterFrame = 0ms});
    unpaced.Start();
    peer_.Accept();
    ASSERT_TRUE(WaitUntilApplied(
        unpaced, [&] { return unpaced.IsConnected(); }, 5s));
    // Three times the capacity: with the inbox full, at least two thirds of the messages have to
    // wait outside it. Each carries its own number as elapsedMs, so a lost, doubled or swapped
    // message shows up in the comparison at the end.
    constexpr int sent = 3 * static_cast<int>(ServerInbox::defaultCapacity);
    std::vector<std::uint8_t> segment;
    for (int k = 0; k < sent; ++k) segment = Concat(segment, EncodeFrame(GetMoveTimeMessage{.elapsedMs = k}));
    peer_.Write(segment);
    std::this_thread::sleep_for(300ms);  // long enough for the worker to fill the inbox

    std::vector<std::int64_t> seen;
    // Empties the inbox straight through TakeMessage() instead of applying the messages, so each
    // value can be recorded. std::get throws if a message of another type turns up.
    const auto takeAll = [&] {
        std::size_t taken = 0;
        while (const std::optional<ServerMessage> message = unpaced.TakeMessage()) {
            seen.push_back(std::get<GetMoveTimeMessage>(*message).elapsedMs);
            ++taken;
        }
        return taken;
    };
    // Counted where it is held: messages taken one by one make room the worker fills meanwhile.
    EXPECT_LE(unpaced.WaitingMessages(), ServerInbox::defaultCapacity);
    // The worker refills the inbox as room appears, so one pass is not enough. The deadline ends
    // the loop if messages were lost, and the size check then reports it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (seen.size() < static_cast<std::size_t>(sent) && std::chrono::steady_clock::now() < deadline) {
        takeAll();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(sent));
    for (int k = 0; k < sent; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], k);
    unpaced.Kill();
}

TEST_F(SocketConnectorTest, DropsAFrameCutOffByThePeerClosing) {
    StartConnected();
    // The length 0A is 10: four length bytes, two of ID and four of body. Seven bytes are sent, so
    // the frame can never be completed.
    peer_.Write(Bytes("00 00 00 0A 00 1F 00"));  // a table deletion with one of its four body bytes
    peer_.Close();
    EXPECT_TRUE(WaitUntil([&] { return log_.Contains("ReceiveError size=3") && !connector_.IsConnected(); }));
    // Applies whatever might have been handed over, so that the zero below means the partial table
    // ID was dropped and not merely left waiting.
    ApplyReceived(connector_);
    EXPECT_EQ(Lettrix::tableID, 0);
}

TEST_F(SocketConnectorTest, KillEndsAWorkerBlockedInReceiveAtOnce) {
    StartConnected();
    std::this_thread::sleep_for(20ms);  // let the worker settle in its receive
    const auto start = std::chrono::steady_clock::now();
    connector_.Kill();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The peer sends nothing, so the receive has no data to return with. A short Kill() means that
    // the call itself woke the worker.
    EXPECT_LT(elapsed, 100ms);
    EXPECT_FALSE(connector_.IsWorkerRunning());
    EXPECT_FALSE(connector_.IsConnected());
    EXPECT_TRUE(peer_.SeesEndOfStream());
}

TEST_F(SocketConnectorTest, SendsRequestFramesWholeAndInOrder) {
    StartConnected();
    connector_.Send(PacketPingOutput{});
    connector_.Send(PacketUserWantRevengeOutput(5));
    // A request's length counts only what follows it, unlike a server frame's: 02 is the ID alone,
    // 03 is the ID and the byte 05. The two frames are 6 and 7 bytes, 13 together, and a ping is
    // 02 here but 06 from the server.
    EXPECT_EQ(peer_.Read(13), Bytes("00 00 00 02 00 21  00 00 00 03 00 14 05"));
    EXPECT_TRUE(log_.Contains("Send = True"));
}

TEST_F(SocketConnectorTest, SendsAMoveTheServerSideDecodesBack) {
    StartConnected();
    // The first two arguments are not row and column as the server reads them: 2 comes back as the
    // column, and 0 comes back as row 4.
    connector_.Send(PacketPlayerMoveOutput(2, 0, u'а', u"да", 0, 0, 77));
    const std::optional<std::vector<std::uint8_t>> frame = peer_.Read(28);
    ASSERT_TRUE(frame.has_value());
    // The direction matters because the two sides count a frame's length differently; request
    // bytes need the request rule.
    FrameAssembler frames(FrameDirection::Request);
    frames.Append(*frame);
    std::vector<std::uint8_t> packet;
    ASSERT_EQ(frames.Next(packet), FrameStatus::Frame);
    EXPECT_EQ(DecodeRequest(packet),
              Request(PlayerMoveRequest{
                  .row = 4, .column = 2, .c = u'а', .word = u"да", .isBot = 0, .cheyHod = 0, .tableID = 77}));
}

TEST_F(SocketConnectorTest, LogsASendWithoutAConnectionAndDropsIt) {
    // The connector was never started, so there is no socket to send on. Code 107 is ENOTCONN on
    // Linux.
    connector_.Send(PacketPingOutput{});
    const std::vector<std::string> lines = log_.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" Error code: 107") != std::string::npos;
    }));
}

TEST_F(SocketConnectorTest, EndsTheWorkerWhenTheConnectIsRefused) {
    // Lettrix::port still names the peer's port, but nothing listens there any more, so the
    // connect fails at once instead of waiting for an accept.
    peer_.StopListening();
    connector_.Start();
    // Nobody calls Kill() here: the worker has to end by itself.
    EXPECT_TRUE(WaitUntil([&] { return !connector_.IsWorkerRunning(); }));
    EXPECT_FALSE(connector_.IsConnected());
    EXPECT_TRUE(log_.Contains("Connected = False"));
}

TEST_F(SocketConnectorTest, KillWithoutAConnectionDoesNothing) {
    SocketConnector idle;
    // Called twice, as Kill() must also be harmless on a connector that is already stopped.
    idle.Kill();
    idle.Kill();
    EXPECT_FALSE(idle.IsConnected());
    EXPECT_FALSE(idle.IsWorkerRunning());
}

TEST_F(SocketConnectorTest, ClosesTheConnectionOnALengthOutOfBounds) {
    StartConnected();
    // Five is one below the smallest possible server frame, four length bytes and a two-byte ID,
    // so the length is rejected although the bytes look like a ping.
    peer_.Write(Bytes("00 00 00 05 00 21"));
    EXPECT_TRUE(peer_.SeesEndOfStream());
    EXPECT_TRUE(log_.Contains("bad frame length 5: connection closed"));
    EXPECT_FALSE(connector_.IsConnected());
}

TEST_F(SocketConnectorTest, StopsReadingAfterAnUndecodableFrameButKeepsSending) {
    StartConnected();
    // The first frame is well formed, with the length 6, but its ID 0x17, decimal 23, has no
    // decoder. The good ping behind it shows whether reading goes on.
    peer_.Write(Concat(Bytes("00 00 00 06 00 17"), EncodeFrame(PingMessage{})));
    // The log line marks the end of reading. Waiting for it keeps the last check from passing only
    // because the ping had not been reached yet.
    ASSERT_TRUE(WaitUntil([&] { return log_.Contains("receive worker stopped: Bad packet ID23"); }));
    connector_.Send(PacketPingOutput{});
    EXPECT_EQ(peer_.Read(6), Bytes("00 00 00 02 00 21"));
    ApplyReceived(connector_);
    EXPECT_FALSE(Lettrix::pingIsDone);  // the frame after the undecodable one is never read
}

TEST_F(SocketConnectorTest, StartsAgainOnANewSocket) {
    StartConnected();
    // A second Start() without a Kill(): the old connection must end by itself. The peer checks
    // that end first and then accepts the new connection.
    connector_.Start();
    EXPECT_TRUE(peer_.SeesEndOfStream());
    peer_.Accept();
    EXPECT_TRUE(WaitUntil([&] { return connector_.IsConnected(); }));
}

}  // namespace
}  // namespace LettrixGame
