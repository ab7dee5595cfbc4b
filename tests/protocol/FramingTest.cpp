// Cutting byte streams into frames in both directions, however the bytes are split.
#include "protocol/Framing.h"

#include "protocol/Codec.h"
#include "tests/protocol/Bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace LettrixGame {
namespace {

// Checks how a byte stream is cut into packets by a FrameAssembler, for requests and for server
// messages. Bytes go in through Append in pieces of any size, and Next is then called until it
// stops returning Frame; what is left stays buffered for the next delivery. The two directions
// count the length field differently, so an assembler is tied to one direction when it is created.
// A length out of bounds ends the stream for good.
std::vector<std::vector<std::uint8_t>> TakeAll(FrameAssembler& frames) {
    std::vector<std::vector<std::uint8_t>> packets;
    // One buffer serves all calls, and push_back copies it before Next fills it again. The loop
    // ends on NeedMore and on BadLength alike, so a test that cares about the difference calls
    // Next itself.
    std::vector<std::uint8_t> packet;
    while (frames.Next(packet) == FrameStatus::Frame) packets.push_back(packet);
    return packets;
}

// A request's length counts the id and body only, so 2 is the smallest. A server message's length
// also counts its own four bytes, so 6 is the smallest and 6 - 4 = 2 bytes follow. Both share a
// cap of 65532 packet bytes, which is 65536 in a server length. The lower bound must be checked
// before subtracting, as 0 - 4 would wrap to a huge unsigned number.
TEST(PacketBytesAfterLength, CountsTheLengthFieldDifferentlyPerDirection) {
    struct Case {
        FrameDirection direction;
        std::uint32_t lengthField;
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {FrameDirection::Request, 2, 2},  // an empty request body
        {FrameDirection::Request, 1, std::nullopt},
        {FrameDirection::Request, 0, std::nullopt},
        {FrameDirection::ServerMessage, 6, 2},  // an empty server body
        {FrameDirection::ServerMessage, 5, std::nullopt},
        {FrameDirection::ServerMessage, 0, std::nullopt},
        {FrameDirection::ServerMessage, 65536, 65532},  // exactly the cap
        {FrameDirection::ServerMessage, 65537, std::nullopt},
        {FrameDirection::Request, 65532, 65532},
        {FrameDirection::Request, 65533, std::nullopt},
        {FrameDirection::ServerMessage, 0xFFFFFFFF, std::nullopt},
        {FrameDirection::Request, 0x80000000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthField);
        EXPECT_EQ(PacketBytesAfterLength(c.direction, c.lengthField), c.expected);
    }
}

TEST(FrameAssembler, CollectsAFrameDeliveredOneByteAtATime) {
    // The first length is 0x0A = 10: four bytes for itself, two for the id and four for the body,
    // so the packet handed out has 6 bytes.
    const std::vector<std::uint8_t> stream = Bytes("00 00 00 0A 00 1F 00 00 00 07  00 00 00 06 00 21");
    FrameAssembler frames(FrameDirection::ServerMessage);
    std::vector<std::vector<std::uint8_t>> packets;
    for (const std::uint8_t byte : stream) {
        frames.Append(std::span(&byte, 1));
        // Draining after every byte also calls Next in the middle of length fields and bodies,
        // where it must keep what it has.
        for (auto& packet : TakeAll(frames)) packets.push_back(packet);
    }
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], Bytes("00 1F 00 00 00 07"));
    EXPECT_EQ(packets[1], Bytes("00 21"));
    EXPECT_EQ(frames.BufferedBytes(), 0u);
}

TEST(FrameAssembler, SplitsSeveralRequestsDeliveredTogether) {
    const std::vector<std::uint8_t> stream =
        Concat(Concat(Bytes("00 00 00 02 00 21"), Bytes("00 00 00 03 00 14 05")), Bytes("00 00 00 06 00 1C 01 00"));
    FrameAssembler frames(FrameDirection::Request);
    frames.Append(stream);
    const auto packets = TakeAll(frames);
    // ASSERT, because the lines below index both packets.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0], Bytes("00 21"));
    EXPECT_EQ(packets[1], Bytes("00 14 05"));
    // The third frame is incomplete: its id and two of its four body bytes are held.
    EXPECT_EQ(frames.PartialPacketBytes(), 4u);
    // The frame asked for 6 bytes and 4 were held, so these two complete it exactly.
    frames.Append(Bytes("00 00"));
    const auto rest = TakeAll(frames);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0], Bytes("00 1C 01 00 00 00"));
}

TEST(FrameAssembler, StopsForGoodAtALengthOutOfBounds) {
    struct Case {
        FrameDirection direction;
        const char* stream;
        std::uint32_t badLength;
    };
    // Each length is just out of bounds or far beyond them. The last stream has no byte after its
    // length field, so the refusal must come from the length alone, without waiting for a body.
    const std::vector<Case> cases = {
        {FrameDirection::ServerMessage, "00 00 00 05 00 21", 5},
        {FrameDirection::ServerMessage, "7F FF FF FF 00 21", 0x7FFFFFFF},
        {FrameDirection::Request, "00 00 00 01 00", 1},
        {FrameDirection::Request, "00 01 00 00", 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        FrameAssembler frames(c.direction);
        frames.Append(Bytes(c.stream));
        std::vector<std::uint8_t> packet;
        EXPECT_EQ(frames.Next(packet), FrameStatus::BadLength);
        EXPECT_EQ(frames.BadLengthField(), c.badLength);
        // Later bytes cannot realign a stream whose framing is lost.
        frames.Append(Bytes("00 00 00 06 00 21"));
        EXPECT_EQ(frames.Next(packet), FrameStatus::BadLength);
        // After the failure, appended bytes are discarded and not stored, so a broken stream
        // cannot make the buffer grow.
        EXPECT_EQ(frames.BufferedBytes(), 0u);
    }
}

// Three bytes do not yet form a length, so no partial packet can be reported. Two more bytes
// complete the length 6 and bring one of the two packet bytes, hence a count of 1.
TEST(FrameAssembler, WaitsForTheLengthFieldBeforeJudgingIt) {
    FrameAssembler frames(FrameDirection::ServerMessage);
    frames.Append(Bytes("00 00 00"));
    std::vector<std::uint8_t> packet;
    EXPECT_EQ(frames.Next(packet), FrameStatus::NeedMore);
    EXPECT_EQ(frames.PartialPacketBytes(), std::nullopt);
    frames.Append(Bytes("06 00"));
    EXPECT_EQ(frames.Next(packet), FrameStatus::NeedMore);
    EXPECT_EQ(frames.PartialPacketBytes(), 1u);
}

TEST(FrameAssembler, RoundTripsEveryServerMessageOfALongStream) {
    std::vector<std::uint8_t> stream;
    std::vector<ServerMessage> sent;
    // Three message kinds take turns, so frames of different lengths follow each other, and the
    // changing ids would reveal a lost, repeated or reordered message.
    for (int k = 0; k < 300; ++k) {
        const ServerMessage message =
            k % 3 == 0 ? ServerMessage(PingMessage{})
            : k % 3 == 1
                ? ServerMessage(DeleteTableMessage{.tableID = k})
                : ServerMessage(InviteFriendMessage{.userID = k, .status = -1, .friendFlag = 0, .userName = u"Друг"});
        sent.push_back(message);
        stream = Concat(stream, EncodeFrame(message));
    }
    FrameAssembler frames(FrameDirection::ServerMessage);
    std::vector<ServerMessage> received;
    // Deliveries of 7 bytes cut every frame somewhere different.
    for (std::size_t start = 0; start < stream.size(); start += 7) {
        // The last delivery may be shorter than 7 bytes, and asking subspan for more than remains
        // is undefined.
        frames.Append(std::span(stream).subspan(start, std::min<std::size_t>(7, stream.size() - start)));
        // Drained after each delivery, so the tail of a cut frame must survive in the assembler
        // until the next Append.
        for (const auto& packet : TakeAll(frames)) received.push_back(DecodeServerMessage(packet));
    }
    EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace LettrixGame
