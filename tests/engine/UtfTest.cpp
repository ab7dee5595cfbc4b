// UTF-8 at the edges: strict decoding and the way back.
#include "engine/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

TEST(UtfTest, RoundTripsCyrillicAndSupplementaryCharacters) {
    const std::vector<std::u16string> texts = {u"", u"abc", u"книга", u"ёЁ", u"\U0001F600 €"};
    for (const std::u16string& text : texts) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"кот"), "\xD0\xBA\xD0\xBE\xD1\x82");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(UtfTest, RejectsMalformedUtf8) {
    const std::vector<std::string> malformed = {
        "\x80",              // a continuation byte without a lead
        "\xD0",              // truncated
        "\xD0\x41",          // a lead followed by a non-continuation byte
        "\xC0\xAF",          // overlong form of '/'
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // a surrogate code point
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
        "ok\xF0\x9F\x98",  // truncated at the end
    };
    for (const std::string& bytes : malformed)
        EXPECT_EQ(Utf8ToUtf16(bytes), std::nullopt) << testing::PrintToString(bytes);
}

TEST(UtfTest, WritesALoneSurrogateAsReplacementCharacter) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"a"),
              "\xEF\xBF\xBD"
              "a");
}

}  // namespace
}  // namespace LettrixGame
