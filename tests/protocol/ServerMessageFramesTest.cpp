// Every server message's frame, byte for byte, as worked out by hand from the wire layouts:
// the server's encoder writes exactly these bytes and the client's decoder reads them back.
#include "protocol/Codec.h"
#include "protocol/ProtocolError.h"
#include "tests/protocol/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

// Five empty cells (0x0020 each) and the letters д о м и к, as the table messages carry them.
const std::string emptyRow = "00 20 00 20 00 20 00 20 00 20 ";
// Each letter is one big-endian UTF-16 unit without a count, so д, U+0434, is 04 34. The trailing
// space keeps the bytes apart when rows are joined.
const std::string wordRow = "04 34 04 3E 04 3C 04 38 04 3A ";
// "Бот"
const std::string botName = "00 06 D0 91 D0 BE D1 82 ";

// Builds the 25 letters of a 5 by 5 board, row after row, with spaces outside the middle row. That
// row is the third from either end, so the same board serves both table messages although one
// lists its rows from the bottom and the other from the top.
std::vector<char16_t> BoardWithMiddleRow(std::u16string_view middle) {
    std::vector<char16_t> letters(25, u' ');
    // Index 10 is the start of the third row, after two rows of five. More than five letters would
    // run on into the next row, and more than 15 would pass the end of the vector.
    for (std::size_t x = 0; x < middle.size(); ++x) letters[10 + x] = middle[x];
    return letters;
}

struct MessageCase {
    const char* name;
    ServerMessage body;
    // A std::string and not a literal pointer, because the table frames are joined from the row
    // and name pieces above.
    std::string frame;
};

// Takes each message through the encoder and back, comparing with the written bytes each time, so
// an error shared by encoder and decoder cannot cancel itself out.
TEST(ServerMessageFrames, MatchTheWireLayoutAndDecodeBack) {
    // The length of a server frame counts its own four bytes, unlike that of a request: a ping has
    // length 6, made of 4 for the length and 2 for the id. The draw adds two four-byte numbers and
    // reaches 14, or 0E. Optional parts change the length: an accepted name carries the user
    // number and gives 0B, a refused one ends after the result and gives 07. A friend's experience
    // takes eight bytes, so 0x100000032 is written as 00 00 00 01 00 00 00 32.
    const std::vector<MessageCase> cases = {
        {"ping", PingMessage{}, "00 00 00 06 00 21"},
        {"table not found", TableNotFoundMessage{}, "00 00 00 06 00 07"},
        {"no rematch", NoRepeatGameMessage{}, "00 00 00 06 00 10"},
        {"other device", ConnectFromOtherDeviceMessage{}, "00 00 00 06 00 24"},
        {"table deleted", DeleteTableMessage{.tableID = 7}, "00 00 00 0A 00 1F 00 00 00 07"},
        {"word refused", CheckWordMessage{.reason = 2}, "00 00 00 07 00 22 02"},
        {"version too old", CheckClientVersionMessage{.verdict = 1}, "00 00 00 07 00 23 01"},
        {"profile rejected", CheckProfileDataMessage{.result = 0}, "00 00 00 07 00 0C 00"},
        {"name changed, with the number", ChangePlayerNameMessage{.result = 1, .userID = 258},
         "00 00 00 0B 00 0D 01 00 00 01 02"},
        {"name refused, no number", ChangePlayerNameMessage{.result = 0, .userID = 0}, "00 00 00 07 00 0D 00"},
        {"draw", EndGameMessage{.result = -1, .exp = 300}, "00 00 00 0E 00 0E FF FF FF FF 00 00 01 2C"},
        {"negative long", GetAvatarHashMessage{.avatarHash = -2}, "00 00 00 0E 00 12 FF FF FF FF FF FF FF FE"},
        {"long byte order", GetAvatarHashMessage{.avatarHash = 0x0102030405060708},
         "00 00 00 0E 00 12 01 02 03 04 05 06 07 08"},
        {"move time", GetMoveTimeMessage{.elapsedMs = 61500}, "00 00 00 0E 00 1D 00 00 00 00 00 00 F0 3C"},
        {"like refused", AddLikeMessage{.value = -1}, "00 00 00 0A 00 1E FF FF FF FF"},
        {"autoreg", AutoregMessage{.userID = 5, .passwordHash = {0x0F, 0xA0}, .login = u"Ёж"},
         "00 00 00 13 00 02  00 00 00 05  02 0F A0  00 04 D0 81 D0 B6"},
        {"user info",
         UserInfoMessage{.userID = 5, .exp = 120, .name = u"Ан", .likes = 3, .avatarStatus = 2, .rankValue = 120},
         "00 00 00 20 00 05  00 00 00 05  00 00 00 78  00 04 D0 90 D0 BD  00 00 00 03  00 00 00 02  00 00 00 78"},
        {"opponent's move",
         PlayerMoveMessage{.mover = 1, .row = 0, .column = 3, .word = u"кот", .c = u'т', .score = 9, .bonusKind = 255},
         "00 00 00 21 00 09  00 00 00 01  00 00 00 00  00 00 00 03  00 06 D0 BA D0 BE D1 82  04 42  00 00 00 09  FF"},
        {"friendship error, empty name",
         InviteFriendMessage{.userID = 12, .status = -1, .friendFlag = 2, .userName = u""},
         "00 00 00 0E 00 13  00 00 00 0C  FF  02  00 00"},
        {"invitation to play", PlayWithFriendMessage{.userID = 12, .action = 3, .userName = u"Я"},
         "00 00 00 0F 00 16  00 00 00 0C  03  00 02 D0 AF"},
        {"empty friends list", FriendsGetMessage{}, "00 00 00 0A 00 15 00 00 00 00"},
        {"one friend, experience past 32 bits",
         FriendsGetMessage{.friends = {FriendEntry{.online = 1,
                                                   .status = 4,
                                                   .userID = 7,
                                                   .exp = 0x100000032,
                                                   .userName = u"Ли",
                                                   .likes = 2,
                                                   .avatarStatus = 0,
                                                   .rankValue = 50}}},
         "00 00 00 2A 00 15  00 00 00 01  01 04 00 00 00 07  00 00 00 01 00 00 00 32  00 04 D0 9B D0 B8"
         "  00 00 00 02  00 00 00 00  00 00 00 32"},
        {"table assigned, letters from the bottom row up",
         FindGameMessage{.tableID = 77,
                         .opponentName = u"Бот",
                         .boardSize = 5,
                         .letters = BoardWithMiddleRow(u"домик"),
                         .bonuses = {BonusCell{.row = 0, .column = 1, .kind = 6}},
                         .cheyHod = 1,
                         .opponentID = -5,
                         .like = 0,
                         .opponentAvatarStatus = 2,
                         .opponentExp = 10,
                         .opponentLikes = 3,
                         .opponentRankValue = 300},
         "00 00 00 6E 00 03  00 00 00 4D " + botName + "00 00 00 05 " + emptyRow + emptyRow + wordRow + emptyRow +
             emptyRow +
             "00 00 00 01  00 00 00 00 00 00 00 01 00 00 00 06  01  FF FF FF FB  00  00 00 00 02  00 00 00 0A  00 00 "
             "00 03  00 00 01 2C"},
        {"running table, letters from the top row down",
         FullTableInfoMessage{.scores = 12,
                              .opponentScores = 9,
                              .opponentName = u"Бот",
                              .opponentExp = 10,
                              .opponentLikes = 3,
                              .like = 1,
                              .boardSize = 5,
                              .letters = BoardWithMiddleRow(u"домик"),
                              .bonuses = {},
                              .cheyHod = 0,
                              .words = {u"дом", u"..."}},
         "00 00 00 6B 00 1B  00 00 00 0C  00 00 00 09 " + botName + "00 00 00 0A  00 00 00 03  01  00 00 00 05 " +
             emptyRow + emptyRow + wordRow + emptyRow + emptyRow +
             "00 00 00 00  00  00 00 00 02  00 06 D0 B4 D0 BE D0 BC  00 03 2E 2E 2E"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> expected = Bytes(c.frame);
        // The whole frame is compared, so the length field is checked along with the body.
        EXPECT_EQ(EncodeFrame(c.body), expected);
        // The decoder takes the packet from its id onwards, so the four length bytes are left out.
        const std::vector<std::uint8_t> packet(expected.begin() + 4, expected.end());
        EXPECT_EQ(DecodeServerMessage(packet), c.body);
        // Well-formed input must decode to the same message in lenient mode as in the default
        // mode.
        EXPECT_EQ(DecodeServerMessage(packet, TextDecoding::Lenient), c.body);
    }
}

// A count read from the packet has to be checked against the remaining bytes before it is used.
// Only ProtocolError passes, so a failed allocation caused by a huge count would fail the test.
TEST(ServerMessageDecoding, BoundsEveryCountByTheBytesLeft) {
    struct Case {
        const char* name;
        const char* packet;
    };
    // Two board sizes are chosen for their squares. 00 01 00 00 is 65,536, whose square is 2 to
    // the power of 32 and becomes 0 in 32 bits; FF FF FF FB is -5, whose square of 25 looks like
    // an ordinary board. Checking the product alone would miss both. The digest case announces
    // 0x20 = 32 bytes and supplies one.
    const std::vector<Case> cases = {
        {"friends count past the frame", "00 15 7F FF FF FF 01 04"},
        {"negative friends count", "00 15 FF FF FF FF"},
        {"used words past the frame",
         "00 1B  00 00 00 00  00 00 00 00  00 00  00 00 00 00  00 00 00 00  00  00 00 00 00  00 00 00 00  00  00 01 00 "
         "00"},
        {"board size with a huge square", "00 03  00 00 00 01  00 00  00 01 00 00"},
        {"negative board size", "00 03  00 00 00 01  00 00  FF FF FF FB"},
        {"string count past the end", "00 16 00 00 00 01 03 FF FF 41"},
        {"digest longer than the frame", "00 02 00 00 00 01 20 0F"},
        {"unknown id", "00 17"},
        {"a request-only id", "00 0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lenient mode is used on purpose: its tolerance does not extend to counts, sizes or
        // unknown ids.
        EXPECT_THROW(DecodeServerMessage(Bytes(c.packet), TextDecoding::Lenient), ProtocolError);
    }
}

// The table number ends after 00 00 00 07, so AA BB is surplus. The same bytes go through both
// modes, and the mode alone decides between a message and an exception.
TEST(ServerMessageDecoding, LenientlyDropsBytesAfterTheBody) {
    const ServerMessage message = DecodeServerMessage(Bytes("00 1F 00 00 00 07 AA BB"), TextDecoding::Lenient);
    // The expected body is wrapped in ServerMessage so that both sides of the comparison have the
    // same type.
    EXPECT_EQ(message, ServerMessage(DeleteTableMessage{.tableID = 7}));
    EXPECT_THROW(DecodeServerMessage(Bytes("00 1F 00 00 00 07 AA BB"), TextDecoding::Strict), ProtocolError);
}

TEST(ServerMessageDecoding, ReadsACountOfHalfTheRangeAsPositive) {
    // 0x8000 is a valid string length, not a negative one: the frame is simply too short.
    try {
        (void)DecodeServerMessage(Bytes("00 16  00 00 00 01  03  80 00 41"), TextDecoding::Lenient);
        // Reached only if decoding returned a message, although a single byte follows the count.
        FAIL() << "a string longer than its frame was read";
    } catch (const ProtocolError& error) {
        // The bytes 80 00 are 32,768 when read as unsigned and -32,768 when read as signed.
        // Looking for the number in the message tells the two readings apart, which the exception
        // type alone would not do.
        EXPECT_NE(std::string(error.what()).find("32768 bytes needed"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace LettrixGame
