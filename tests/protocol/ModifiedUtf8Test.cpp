// The text fields' modified UTF-8: sizes, the encoding of every unit class, and decoding of
// malformed input that never stalls and never reads past the string.
#include "protocol/ModifiedUtf8.h"

#include "connector/PacketBaseInput.h"
#include "protocol/ProtocolError.h"
#include "tests/protocol/Bytes.h"
#include "tests/protocol/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

// Drives the string codec with tables of hex bytes and the text they stand for. Encoded text
// carries a two-byte big-endian count, while the decoders take the content without it, so the
// tests strip the count before decoding. The lenient decoder has to return text for malformed
// input and log a line; the strict one has to return nullopt for the same bytes.
std::vector<std::uint8_t> Encoded(std::u16string_view text) {
    std::vector<std::uint8_t> out;
    AppendModifiedUtf8WithCount(text, out);
    return out;
}

TEST(ModifiedUtf8, EncodesEachUnitClassAsTheFieldDemands) {
    struct Case {
        std::u16string text;
        const char* bytes;
    };
    // The pairs sit on both sides of each size boundary: U+007F takes one byte and U+0080 two,
    // U+07FF two and U+0800 three. The count is in bytes, not characters, so the two Cyrillic
    // letters give 00 04.
    const std::vector<Case> cases = {
        {u"", "00 00"},
        {u"Еж", "00 04 D0 95 D0 B6"},
        {std::u16string(1, u'\0'), "00 02 C0 80"},
        {u"\u007F\u0080", "00 03 7F C2 80"},
        {u"\u07FF\u0800", "00 05 DF BF E0 A0 80"},
        {u"\uFFFF", "00 03 EF BF BF"},
        {u"\U0001F600", "00 06 ED A0 BD ED B8 80"},  // a surrogate pair: two three-byte sequences
        {u"a\U00010000", "00 07 61 ED A0 80 ED B0 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Bytes(c.bytes)));
        EXPECT_EQ(Encoded(c.text), Bytes(c.bytes));
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        // subspan(2) drops the count, which the decoders would otherwise read as two zero
        // characters.
        EXPECT_EQ(DecodeModifiedUtf8(std::span(bytes).subspan(2)), c.text);
        EXPECT_EQ(DecodeModifiedUtf8Strict(std::span(bytes).subspan(2)), c.text);
    }
}

TEST(ModifiedUtf8, RefusesAnEncodingOverTheCountLimit) {
    EXPECT_EQ(ModifiedUtf8Size(std::u16string(65535, u'a')), 65535u);
    // 65,535 is the largest value the two-byte count can hold; the count itself brings the total
    // to 65,537.
    EXPECT_EQ(Encoded(std::u16string(65535, u'a')).size(), 65537u);
    std::vector<std::uint8_t> out{0xAA};
    // Each euro sign takes three bytes, so 21,845 of them would fit exactly and one more goes
    // over. The AA already in the buffer shows that the size is checked before anything is
    // written.
    EXPECT_THROW(AppendModifiedUtf8WithCount(std::u16string(21846, u'€'), out), ProtocolError);  // 65,538 bytes
    EXPECT_EQ(out, Bytes("AA"));                                                                 // nothing appended
}

TEST(ModifiedUtf8, DecodesMalformedInputLenientlyWithItsLogLine) {
    struct Case {
        const char* bytes;
        std::u16string text;
        const char* line;
    };
    // For D0 41 the lead gives 0x10 and the second byte's low six bits give 1, so the unit is 0x10
    // * 64 + 1 = 0x401, although 41 is no continuation byte.
    const std::vector<Case> cases = {
        {"D0", u"\uFFFD", "malformed input partial character at end"},
        {"41 E0 A0", u"A\uFFFD", "malformed input partial character at end"},
        {"D0 41", u"\u0401", "malformed input around byte 2"},  // decoded from the bits present
        {"41 E0 41 80", u"A\u0040", "malformed input around byte 3"},
        {"80 41",
         u"\uFFFD"
         u"A",
         "malformed input around byte 0"},
        {"41 42 FF", u"AB\uFFFD", "malformed input around byte 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A new capture for each case keeps an earlier case's line from satisfying this one. The
        // line is checked before the strict decoder runs, so it comes from the lenient call.
        const LogCapture log;
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        EXPECT_EQ(DecodeModifiedUtf8(bytes), c.text);
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(DecodeModifiedUtf8Strict(bytes), std::nullopt);
    }
}

TEST(ModifiedUtf8, StrictlyRefusesFormsTheEncoderNeverWrites) {
    struct Case {
        const char* bytes;
        std::u16string lenient;
    };
    // The lenient decoder just joins the payload bits: C1 81 gives 1 * 64 + 1 = 0x41, the letter
    // A.
    const std::vector<Case> cases = {
        {"3F 00", std::u16string(u"?") + u'\0'},  // a raw zero byte; U+0000 travels as C0 80
        {"C1 81", u"A"},                          // 'A' in two bytes
        {"E0 81 81", u"A"},                       // 'A' in three bytes
        {"E0 9F BF", u"\u07FF"},                  // U+07FF in three bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        EXPECT_EQ(DecodeModifiedUtf8Strict(bytes), std::nullopt);
        EXPECT_EQ(DecodeModifiedUtf8(bytes), c.lenient);
    }
}

TEST(ModifiedUtf8, ReadsAStringFieldWithItsCount) {
    // The count of 4 and four bytes of text are consumed, which leaves the final FF as the one
    // remaining byte.
    const std::vector<std::uint8_t> field = Bytes("00 04 D0 95 D0 B6 FF");
    ByteReader reader(field);
    EXPECT_EQ(PacketBaseInput::readString(reader), u"Еж");
    EXPECT_EQ(reader.Remaining(), 1u);
    // The count promises five bytes and two follow, so the read has to throw instead of returning
    // a shortened string.
    const std::vector<std::uint8_t> cut = Bytes("00 05 D0 95");
    ByteReader shortReader(cut);
    EXPECT_THROW(PacketBaseInput::readString(shortReader), ProtocolError);
}

}  // namespace
}  // namespace LettrixGame
