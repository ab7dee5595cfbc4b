// The hand-edited settings files (the server's config, the app's server.conf, the shipped
// shell.conf): one "key = value" a line, "#" starts a comment, spaces, tabs and carriage returns
// around keys and values do not count. What a key means, and whether a line without
// "=" or an unknown key is an error, is up to the reader of each file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace LettrixCommon {

struct KeyValueLine {
    int number = 0;          // from 1
    bool hasEquals = false;  // false: a line with text but no "=" (key holds the text)
    std::string key;
    std::string value;
    bool operator==(const KeyValueLine&) const = default;
};

enum class KeyValueComments {
    AnywhereInALine,  // "key = value # note"
    WholeLinesOnly,   // a "#" after the start of a line is text: links with a "#fragment"
};

// The lines that say something, in file order; blank and comment-only lines are left out.
// Every line is kept, so a later duplicate of a key comes after the earlier one.
std::vector<KeyValueLine> ParseKeyValueLines(std::string_view text,
                                             KeyValueComments comments = KeyValueComments::AnywhereInALine);

// Text without the spaces, tabs and carriage returns at either end.
std::string_view TrimmedField(std::string_view text);

}  // namespace LettrixCommon
