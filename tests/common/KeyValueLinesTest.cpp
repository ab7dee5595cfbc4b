// The reader of the hand-edited `key = value` files: what counts as a line, a key and a value.
#include "common/KeyValueLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace LettrixCommon {
namespace {

// The tests here run small texts through `ParseKeyValueLines` and compare the complete list of
// entries, so a lost, extra or reordered line fails the case. Each expected entry holds the line
// number counted from 1, whether an equals sign was found, the trimmed key and the trimmed value.
// The first test uses the default comment mode, the second the one where only a whole line can be
// a comment.
struct Case {
    const char* name;
    const char* text;
    std::vector<KeyValueLine> expected;
};

TEST(KeyValueLines, ReadsKeysValuesCommentsAndBadLines) {
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"blanks and comments only", "\n   \n# a comment\n\t# indented comment\n\r\n", {}},
        {"plain entry", "host = example.org\n", {{1, true, "host", "example.org"}}},
        {"no spaces, no last newline", "a=1", {{1, true, "a", "1"}}},
        {"spaces, tabs and CRLF trimmed",
         "\t key \t=\t value with  inner spaces \r\n",
         {{1, true, "key", "value with  inner spaces"}}},
        {"comment after the value", "move_seconds = 5.5   # short games\n", {{1, true, "move_seconds", "5.5"}}},
        {"a hash ends the value even without a space", "db = a#b\n", {{1, true, "db", "a"}}},
        {"only the first equals sign splits", "web = http://h/?a=b\n", {{1, true, "web", "http://h/?a=b"}}},
        {"empty value kept", "data_dir =\n", {{1, true, "data_dir", ""}}},
        {"empty key kept", "= value\n", {{1, true, "", "value"}}},
        {"line without equals", "\njust words\n", {{2, false, "just words", ""}}},
        {"equals only inside a comment", "key # = value\n", {{1, false, "key", ""}}},
        {"duplicates kept in order",
         "a = 1\nb = 2\na = 3\n",
         {{1, true, "a", "1"}, {2, true, "b", "2"}, {3, true, "a", "3"}}},
        {"line numbers count blank and comment lines",
         "# head\n\nx = 1\n# mid\ny = 2\n",
         {{3, true, "x", "1"}, {5, true, "y", "2"}}},
        {"semicolons and brackets are plain text",
         "[section]\nk = a;b\n",
         {{1, false, "[section]", ""}, {2, true, "k", "a;b"}}},
        {"UTF-8 untouched", "name = Кот\n", {{1, true, "name", "Кот"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseKeyValueLines(c.text), c.expected);
    }
}

TEST(KeyValueLines, WithWholeLineCommentsAHashLaterOnIsText) {
    // A hash opens a comment here only as the first character after any indent, so the `#top` of a
    // link stays in the value.
    const std::vector<Case> cases = {
        {"a link with a fragment", "site = https://a.test/#top\n", {{1, true, "site", "https://a.test/#top"}}},
        {"comment lines, indented too", "# head\n  # note\nk = v # not a note\n", {{3, true, "k", "v # not a note"}}},
        {"bad lines and duplicates as ever",
         "words\nk = 1\nk = 2",
         {{1, false, "words", ""}, {2, true, "k", "1"}, {3, true, "k", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseKeyValueLines(c.text, KeyValueComments::WholeLinesOnly), c.expected);
    }
}

}  // namespace
}  // namespace LettrixCommon
