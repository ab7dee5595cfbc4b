// Splits on '\n' alone, so a file saved with CRLF reads the same (the '\r' is trimmed).
#include "common/KeyValueLines.h"

namespace LettrixCommon {

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view TrimmedField(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    // Needed before the substr below, which throws when its start is npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<KeyValueLine> ParseKeyValueLines(std::string_view text, KeyValueComments comments) {
    std::vector<KeyValueLine> lines;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before any line is skipped, so numbers match the file even after blank lines and
        // comments.
        ++number;
        if (comments == KeyValueComments::AnywhereInALine)
            if (const std::size_t comment = line.find('#'); comment != std::string_view::npos)
                line = line.substr(0, comment);
        line = TrimmedField(line);
        // Tested after trimming, so an indented "#" line is also dropped when only whole-line
        // comments count.
        if (line.empty() || line.front() == '#') continue;
        KeyValueLine parsed;
        parsed.number = number;
        const std::size_t equals = line.find('=');
        parsed.hasEquals = equals != std::string_view::npos;
        parsed.key = TrimmedField(line.substr(0, equals));
        // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c". A line "= x" is kept
        // with an empty key, which the reader of the file has to handle.
        if (parsed.hasEquals) parsed.value = TrimmedField(line.substr(equals + 1));
        lines.push_back(std::move(parsed));
    }
    return lines;
}

}  // namespace LettrixCommon
