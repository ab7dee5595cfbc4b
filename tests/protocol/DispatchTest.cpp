// The dispatch of a received frame: ids with a decoder, ids without one, and their log lines.
#include "connector/PacketBaseInput.h"

#include "connector/UserProfile.h"
#include "engine/Lettrix.h"
#include "protocol/HexBin.h"
#include "protocol/PacketTypeID.h"
#include "protocol/ProtocolError.h"
#include "tests/protocol/Bytes.h"
#include "tests/protocol/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

// Checks how a packet id leads to a decoder, and the small helpers that the dispatch and the
// decoders rely on. PacketBaseInput::read logs the id's name, looks up a decoder and throws
// ProtocolError when there is none; otherwise the effect on Lettrix is complete when it returns.
// Names and decoders are separate tables, so an id can have a name and still be refused. There is
// no fixture here, so tests that touch shared state reset it themselves.
TEST(Dispatch, FailsAnIdWithoutDecoderAfterNamingIt) {
    struct Case {
        const char* packet;
        const char* nameLine;
        const char* error;
    };
    // Ids are signed 16 bit values with the high byte first: FF FF is reported as -1 and 7F FF as
    // 32767. Ids 4 and 10 have names but no decoder.
    const std::vector<Case> cases = {
        {"00 0A", "Input packet=PACKET_AUTH_BY_HASH", "Bad packet ID10"},
        {"00 17", "Input packet=", "Bad packet ID23"},
        {"00 04", "Input packet=PACKET_PLAYER_MOVE", "Bad packet ID4"},
        {"FF FF", "Input packet=", "Bad packet ID-1"},
        {"7F FF", "Input packet=", "Bad packet ID32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packet);
        const LogCapture log;
        const std::vector<std::uint8_t> packet = Bytes(c.packet);
        ByteReader reader(packet);
        try {
            PacketBaseInput::read(reader);
            FAIL() << "an id without decoder was decoded";
        } catch (const ProtocolError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        // Checked after the exception, which shows that the name was logged before the throw.
        EXPECT_TRUE(log.Contains(c.nameLine));
    }
}

TEST(Dispatch, HasADecoderForExactlyTheServerMessages) {
    const std::vector<std::int16_t> decoded = {2,  3,  5,  7,  9,  12, 13, 14, 16, 18, 19,
                                               21, 22, 27, 29, 30, 31, 33, 34, 35, 36};
    // Runs past both ends of the list, so an extra decoder for a nearby id fails the test as well
    // as a missing one.
    for (std::int16_t id = -1; id < 70; ++id) {
        SCOPED_TRACE(id);
        const auto packet = PacketBaseInput::getPacket(id);
        const bool isDecoded = std::find(decoded.begin(), decoded.end(), id) != decoded.end();
        // ASSERT stops the test at the first mismatch.
        ASSERT_EQ(packet != nullptr, isDecoded);
        if (packet) {
            // Catches a decoder registered under another message's id, which the null check alone
            // would miss.
            EXPECT_EQ(packet->getPacketID(), id);
        }
    }
}

TEST(Dispatch, DecodesAPingFromTheServer) {
    Lettrix::Reset();
    const LogCapture log;
    // The length 6 counts its own four bytes and the two of the id, so a ping has no body. 0x21 is
    // 33.
    const std::vector<std::uint8_t> frame = Bytes("00 00 00 06 00 21");
    ByteReader reader{std::span(frame).subspan(4)};
    const auto packet = PacketBaseInput::read(reader);
    EXPECT_EQ(packet->getPacketID(), PACKET_PING);
    EXPECT_TRUE(Lettrix::pingIsDone);
    EXPECT_TRUE(log.Contains("PACKET_BASE_INPUT_ID = 33"));
    EXPECT_TRUE(log.Contains("Input packet=PACKET_PING"));
    Lettrix::Reset();
}

TEST(PacketType, NamesEveryAssignedIdAndNoOther) {
    EXPECT_EQ(PacketType::getPacketType(1), "PACKET_SKIP_UNKNOWN_PACKET");
    EXPECT_EQ(PacketType::getPacketType(38), "PACKET_ADD_FRIEND_WITH_MAIL");
    // The assigned ids have gaps, so a lookup must not assume a continuous range.
    for (const std::int16_t unassigned : {0, 23, 24, 26, 39, -3})
        EXPECT_EQ(PacketType::getPacketType(unassigned), std::nullopt);
}

// An absent array stays absent, while a present but empty one still gives a present string, so
// callers can tell the two apart.
TEST(HexBin, WritesUpperCaseHighNibbleFirst) {
    const std::vector<std::uint8_t> bytes = {0x0F, 0xA0};
    EXPECT_EQ(HexBin::encode(std::span<const std::uint8_t>(bytes)), u"0FA0");
    EXPECT_EQ(HexBin::encode(std::optional<std::vector<std::uint8_t>>()), std::nullopt);
    EXPECT_EQ(HexBin::encode(std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{})), u"");
}

TEST(UserProfile, StartsEmptyAndLogsTheWaitingFlag) {
    UserProfile& profile = UserProfile::getCurrentUser();
    // The profile is one object for the whole process, so values from earlier tests have to be
    // cleared before its defaults are checked.
    profile.ResetForTests();
    EXPECT_EQ(&profile, &UserProfile::getCurrentUser());
    EXPECT_EQ(profile.getUserId(), 0);
    EXPECT_EQ(profile.getLogin(), std::nullopt);
    EXPECT_EQ(profile.getPasswordHash(), std::nullopt);
    EXPECT_EQ(profile.avatarHash, 0);
    EXPECT_FALSE(profile.isPlaying());
    const LogCapture log;
    profile.SetIsWaitingForTable(false);
    EXPECT_TRUE(log.Contains("is waitingFalse"));
    profile.SetIsWaitingForTable(true);
    EXPECT_TRUE(profile.IsWaitingForTable());
    EXPECT_TRUE(log.Contains("is waitingTrue"));
    profile.ResetForTests();
}

}  // namespace
}  // namespace LettrixGame
