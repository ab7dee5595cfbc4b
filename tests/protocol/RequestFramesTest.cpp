// Every request's frame, byte for byte, as worked out by hand from the wire layouts; and the
// server's strict decoder reading each of them back.
#include "connector/PacketAddFriendWithMailOutput.h"
#include "connector/PacketAddLikeOutput.h"
#include "connector/PacketAddNewWordOutput.h"
#include "connector/PacketAuthByHashOutput.h"
#include "connector/PacketAuthByMailOutput.h"
#include "connector/PacketAutoregOutput.h"
#include "connector/PacketChangePlayerNameOutput.h"
#include "connector/PacketCheckClientVersionOutput.h"
#include "connector/PacketCheckWordOutput.h"
#include "connector/PacketDeleteRequestOutput.h"
#include "connector/PacketFindGameOutput.h"
#include "connector/PacketFriendsGetOutput.h"
#include "connector/PacketGetAvatarHashOutput.h"
#include "connector/PacketGetMoveTimeOutput.h"
#include "connector/PacketInviteFriendOutput.h"
#include "connector/PacketPingOutput.h"
#include "connector/PacketPlayWithFriendOutput.h"
#include "connector/PacketPlayerMoveOutput.h"
#include "connector/PacketRegByMailOutput.h"
#include "connector/PacketRemoveFriendOutput.h"
#include "connector/PacketTableReconnectOutput.h"
#include "connector/PacketUserFoldOutput.h"
#include "connector/PacketUserWantRevengeOutput.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/ProtocolError.h"
#include "tests/protocol/Bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

// Checks each request from both sides: the client's packet class must produce the expected frame,
// and the server's codec must decode that frame to the expected body and encode the body to the
// same bytes. Further tests cover values read late from the shared Lettrix record, the string size
// limit, and packets the decoder has to refuse. The record is static, so the fixture resets it
// around each test that builds requests from it. A case builds its packet through a stored
// function, so nothing is constructed until the loop reaches it.
struct RequestCase {
    const char* name;
    std::function<std::unique_ptr<PacketBaseOutput>()> make;
    Request body;  // what the server decodes from the frame
    const char* frame;
};

// Binds constructor arguments now and constructs the packet when the result is called. The
// arguments are captured by value, so the temporaries in the table may be gone by then. Output has
// to be named, while Args are deduced; that is why the table spells out std::uint8_t and
// std::u16string.
template <typename Output, typename... Args>
std::function<std::unique_ptr<PacketBaseOutput>()> Make(Args... args) {
    return [=] { return std::make_unique<Output>(args...); };
}

// The record is reset before a test so that leftovers do not reach a frame, and afterwards so that
// the opponent set here does not leak into other tests.
class RequestFrames : public ::testing::Test {
protected:
    void SetUp() override { Lettrix::Reset(); }
    void TearDown() override { Lettrix::Reset(); }
};

// Some bodies differ from the constructor arguments on purpose. A move takes column and row
// counted from the bottom, and the frame counts rows from the top: (2, 0) becomes row 4, column 2,
// and (0, 4) becomes row 0, column 0. A skip's -1 is sent unchanged and not turned into 4 + 1 = 5.
// Finding a game sends size 5 although 7 was passed, and the sign-in type 0x101 is cut to its low
// byte, 01.
TEST_F(RequestFrames, MatchTheWireLayoutAndDecodeBack) {
    // The friendship answer and the like take their target from here, so both frames carry 00 00
    // 00 0C. The like's own argument, 99, must not appear.
    Lettrix::opponentID = 12;
    // A frame starts with a four-byte big-endian length that does not count itself, followed by a
    // two-byte id and the body. The autoreg frame has 2 bytes of id, 4 of client kind, 2 of string
    // count and 2 of text, so its length is 0A. Numbers are big-endian except in the delete
    // request: 0x01020304 goes out there as 04 03 02 01, but as 01 02 03 04 in the move time
    // request.
    const std::vector<RequestCase> cases = {
        {"ping", Make<PacketPingOutput>(), PingRequest{}, "00 00 00 02 00 21"},
        {"friends list", Make<PacketFriendsGetOutput>(), FriendsGetRequest{}, "00 00 00 02 00 15"},
        {"picture number", Make<PacketGetAvatarHashOutput>(), GetAvatarHashRequest{}, "00 00 00 02 00 12"},
        {"rematch", Make<PacketUserWantRevengeOutput>(std::uint8_t{5}), UserWantRevengeRequest{.answer = 5},
         "00 00 00 03 00 14 05"},
        {"find game, size ignored", Make<PacketFindGameOutput>(std::uint8_t{7}, std::uint8_t{2}),
         FindGameRequest{.tableSize = 5, .tableType = 2}, "00 00 00 04 00 03 05 02"},
        {"autoreg, partner not sent", Make<PacketAutoregOutput>(std::u16string(u"ru"), 99),
         AutoregRequest{.clientKind = 3, .lang = u"ru"}, "00 00 00 0A 00 02 00 00 00 03 00 02 72 75"},
        {"little-endian user", Make<PacketDeleteRequestOutput>(1), DeleteRequestRequest{.userID = 1},
         "00 00 00 06 00 1C 01 00 00 00"},
        {"little-endian order of four bytes", Make<PacketDeleteRequestOutput>(0x01020304),
         DeleteRequestRequest{.userID = 0x01020304}, "00 00 00 06 00 1C 04 03 02 01"},
        {"little-endian negative", Make<PacketDeleteRequestOutput>(-2), DeleteRequestRequest{.userID = -2},
         "00 00 00 06 00 1C FE FF FF FF"},
        {"reconnect", Make<PacketTableReconnectOutput>(7, 9), TableReconnectRequest{.userID = 7, .tableID = 9},
         "00 00 00 0A 00 19 00 00 00 07 00 00 00 09"},
        {"friendship answer to the opponent", Make<PacketInviteFriendOutput>(FriendInvite::Action::Accept),
         InviteFriendRequest{.opponentID = 12, .action = 1}, "00 00 00 07 00 13 00 00 00 0C 01"},
        {"like for the opponent, not the argument", Make<PacketAddLikeOutput>(99), AddLikeRequest{.userID = 12},
         "00 00 00 06 00 1E 00 00 00 0C"},
        {"invitation to play",
         Make<PacketPlayWithFriendOutput>(12, PlayInvite::Action::Request, std::uint8_t{5}, std::uint8_t{1}),
         PlayWithFriendRequest{.friendID = 12, .action = 3, .tableSize = 5, .tableType = 1},
         "00 00 00 09 00 16 00 00 00 0C 03 05 01"},
        {"surrender", Make<PacketUserFoldOutput>(std::uint8_t{0}, std::uint8_t{0}, 77),
         UserFoldRequest{.isServerBot = 0, .cheyHod = 0, .tableID = 77}, "00 00 00 08 00 11 00 00 00 00 00 4D"},
        {"move into the bottom row",
         Make<PacketPlayerMoveOutput>(2, 0, u'а', std::u16string(u"да"), std::uint8_t{0}, std::uint8_t{0}, 77),
         PlayerMoveRequest{.row = 4, .column = 2, .c = u'а', .word = u"да", .isBot = 0, .cheyHod = 0, .tableID = 77},
         "00 00 00 18 00 09  00 00 00 04  00 00 00 02  04 30  00 04 D0 B4 D0 B0  00  00  00 00 00 4D"},
        {"move into the top row for the server's player",
         Make<PacketPlayerMoveOutput>(0, 4, u'я', std::u16string(u"я"), std::uint8_t{1}, std::uint8_t{1}, -1),
         PlayerMoveRequest{.row = 0, .column = 0, .c = u'я', .word = u"я", .isBot = 1, .cheyHod = 1, .tableID = -1},
         "00 00 00 16 00 09  00 00 00 00  00 00 00 00  04 4F  00 02 D1 8F  01  01  FF FF FF FF"},
        {"skip",
         Make<PacketPlayerMoveOutput>(-1, -1, u' ', std::u16string(u"..."), std::uint8_t{0}, std::uint8_t{0}, 77),
         PlayerMoveRequest{.row = -1, .column = -1, .c = u' ', .word = u"...", .isBot = 0, .cheyHod = 0, .tableID = 77},
         "00 00 00 17 00 09  FF FF FF FF  FF FF FF FF  00 20  00 03 2E 2E 2E  00  00  00 00 00 4D"},
        {"sign-in by digest, Cyrillic name",
         Make<PacketAuthByHashOutput>(258, std::u16string(u"Ёж"), std::u16string(u"0FA0")),
         AuthByHashRequest{.passwordHash = u"0FA0", .userID = 258, .login = u"Ёж"},
         "00 00 00 12 00 0A  00 04 30 46 41 30  00 00 01 02  00 04 D0 81 D0 B6"},
        {"sign-in by mail, empty password, low byte of the type",
         Make<PacketAuthByMailOutput>(std::u16string(u"a@b"), std::u16string(u""), 0x101),
         AuthByMailRequest{.mail = u"a@b", .password = u"", .profileType = 1},
         "00 00 00 0A 00 0B  00 03 61 40 62  00 00  01"},
        {"name change, U+0000 in two bytes", Make<PacketChangePlayerNameOutput>(-1, std::u16string(1, u'\0')),
         ChangePlayerNameRequest{.userID = -1, .login = std::u16string(1, u'\0')},
         "00 00 00 0A 00 0D  FF FF FF FF  00 02 C0 80"},
        {"registration, a supplementary-plane character",
         Make<PacketRegByMailOutput>(std::u16string(u"Я"), std::u16string(u"x"), std::u16string(u""),
                                     std::u16string(u"\U0001F600")),
         RegByMailRequest{.name = u"Я", .mail = u"x", .oldPass = u"", .newPass = u"\U0001F600"},
         "00 00 00 13 00 0F  00 02 D0 AF  00 01 78  00 00  00 06 ED A0 BD ED B8 80"},
        {"move time", Make<PacketGetMoveTimeOutput>(0x01020304), GetMoveTimeRequest{.tableID = 0x01020304},
         "00 00 00 06 00 1D 01 02 03 04"},
        {"new word with the letter outside the board", Make<PacketAddNewWordOutput>(std::u16string(u"ёж")),
         AddNewWordRequest{.word = u"ёж"}, "00 00 00 08 00 20 00 04 D1 91 D0 B6"},
        {"word check, a three-byte unit", Make<PacketCheckWordOutput>(std::u16string(u"€")),
         CheckWordRequest{.wrd = u"€"}, "00 00 00 07 00 22 00 03 E2 82 AC"},
        {"negative version", Make<PacketCheckClientVersionOutput>(-2), CheckClientVersionRequest{.version = -2},
         "00 00 00 06 00 23 FF FF FF FE"},
        {"remove friend", Make<PacketRemoveFriendOutput>(0x7FFFFFFF), RemoveFriendRequest{.friendID = 0x7FFFFFFF},
         "00 00 00 06 00 25 7F FF FF FF"},
        {"friend by mail, empty", Make<PacketAddFriendWithMailOutput>(std::u16string()),
         AddFriendWithMailRequest{.mail = u""}, "00 00 00 04 00 26 00 00"},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The packet is built here, after opponentID was set, and not when the table was filled.
        const std::unique_ptr<PacketBaseOutput> request = c.make();
        const std::vector<std::uint8_t> expected = Bytes(c.frame);
        EXPECT_EQ(request->getBytesToSend(), expected);
        // The id comes from two places, the packet class and the body's type, and the two must
        // agree.
        EXPECT_EQ(request->getPacketID(), IdOf(c.body));
        // The decoder expects the packet to begin at its id, so the four length bytes are cut off.
        const std::vector<std::uint8_t> packet(expected.begin() + 4, expected.end());
        EXPECT_EQ(DecodeRequest(packet), c.body);
        // Encoding the body again catches a decoder and an encoder that agree with each other but
        // not with the client.
        EXPECT_EQ(EncodeFrame(c.body), expected);
    }
}

// The same packet object gives two different frames, which shows that the opponent is looked up at
// each getBytesToSend call and not stored by the constructor.
TEST_F(RequestFrames, ReadTheOpponentWhenTheFrameIsBuilt) {
    const PacketAddLikeOutput like(0);
    // Set after the packet was constructed. In two's complement -7 is FF FF FF F9.
    Lettrix::opponentID = -7;
    EXPECT_EQ(like.getBytesToSend(), Bytes("00 00 00 06 00 1E FF FF FF F9"));
    Lettrix::opponentID = 3;
    EXPECT_EQ(like.getBytesToSend(), Bytes("00 00 00 06 00 1E 00 00 00 03"));
}

TEST_F(RequestFrames, RefuseAStringOverTheCountLimit) {
    // 32,767 Cyrillic letters take 65,534 bytes, the largest even count that fits.
    const PacketCheckWordOutput longest(std::u16string(32767, u'ж'));
    // The 6 bytes are the frame length and the id, and the 2 are the string's own count.
    EXPECT_EQ(longest.getBytesToSend().size(), 6u + 2u + 65534u);
    // One letter more makes 65,536 bytes, one above what the count can express. Construction
    // stands outside the try block because the refusal is expected from the encoding, not from the
    // constructor.
    const PacketCheckWordOutput tooLong(std::u16string(32768, u'ж'));
    try {
        (void)tooLong.getBytesToSend();
        // Reached only if no exception was thrown. The try block is used in place of EXPECT_THROW
        // so that the message can be compared as well.
        FAIL() << "an over-long string was encoded";
    } catch (const ProtocolError& error) {
        EXPECT_STREQ(error.what(), "encoded string too long: 65536 bytes");
    }
}

// The packets here start at the id, without a frame length. They need no fixture, since they are
// decoded from literal bytes and no request object reads the record.
TEST(RequestDecoding, IsStrict) {
    struct Case {
        const char* name;
        const char* packet;
    };
    // Each packet breaks one rule. 00 1D needs a four-byte table number and gets three bytes; 00
    // 21 has no body, so one extra byte is already too many; 00 26 with count 5 is followed by a
    // single byte. In D0 41 the second byte lacks the continuation bits, which the strict text
    // decoder does not accept.
    const std::vector<Case> cases = {
        {"unknown id", "00 17"},
        {"a server-only id", "00 05 00 00 00 01"},
        {"short body", "00 1D 00 00 00"},
        {"a byte left over", "00 21 00"},
        {"string count past the end", "00 26 00 05 61"},
        {"a continuation byte as lead", "00 26 00 01 80"},
        {"cut-off two-byte sequence", "00 26 00 01 D0"},
        {"bad continuation", "00 26 00 02 D0 41"},
        {"no id at all", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A returned request or an exception of another type fails the case too.
        EXPECT_THROW(DecodeRequest(Bytes(c.packet)), ProtocolError);
    }
}

// Calls the base class's static helpers directly, so a mistake in them shows up apart from the
// frames built with them.
TEST(RequestHelpers, SwapAndEncodeAsTheBaseClassSays) {
    // The outer parentheses around the array keep the macro from splitting it at its commas.
    EXPECT_EQ(PacketBaseOutput::swithByte({0x21, 0x00}), (std::array<std::uint8_t, 2>{0x00, 0x21}));
    // An empty string still writes its count, so the field is two bytes long and not absent.
    EXPECT_EQ(PacketBaseOutput::stringToByteArrayWithLength(u""), Bytes("00 00"));
    EXPECT_EQ(PacketBaseOutput::stringToByteArrayWithLength(u"Еж"), Bytes("00 04 D0 95 D0 B6"));
    // The count constructor is needed because a plain literal would end at the zero character. The
    // character takes two bytes, so the count is 2.
    EXPECT_EQ(PacketBaseOutput::stringToByteArrayWithLength(std::u16string(1, u'\0')), Bytes("00 02 C0 80"));
}

}  // namespace
}  // namespace LettrixGame
