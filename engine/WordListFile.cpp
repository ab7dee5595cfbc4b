// A malformed list would quietly lose words (a CR line end makes every word unplayable), so
// programs reject it with the first offending line instead.
#include "engine/WordListFile.h"

#include "engine/Letters.h"
#include "engine/Utf.h"

#include <fstream>
#include <iterator>

namespace LettrixGame {

// Turns a word-list file into checked UTF-16 text, or into a message that says why it was refused.
// Loading goes from the file's bytes through UTF-8 decoding to the line check, and the first step
// that fails ends it, so a result holds either the text or an error. The line check walks the text
// once and stops at the first bad line, counting from 1; a text with no lines at all passes.
std::string WordListProblem(std::u16string_view text) {
    std::size_t line = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) return "line " + std::to_string(line) + " has no line feed at its end";
        const std::u16string_view word = text.substr(start, end - start);
        if (word.empty()) return "line " + std::to_string(line) + " is empty";
        for (const char16_t c : word) {
            // Tested before the letter check so that a CR gets a message of its own.
            if (c == u'\r') return "line " + std::to_string(line) + " ends with CR; only LF line ends are allowed";
            if (!IsBoardLetter(c)) {
                return "line " + std::to_string(line) + ": '" + Utf16ToUtf8(std::u16string(1, c)) +
                       "' is not a lower-case letter а-я";
            }
        }
        start = end + 1;
        ++line;
    }
    return {};
}

WordListLoad LoadWordList(const std::filesystem::path& path) {
    // With an error code passed in, the file test returns false on failure instead of throwing.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        return {std::nullopt, "cannot read word list " + path.string()};
    // Binary mode keeps CR bytes in the text on platforms that translate line ends, so the format
    // check can see them.
    std::ifstream file(path, std::ios::binary);
    if (!file) return {std::nullopt, "cannot read word list " + path.string()};
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return {std::nullopt, "cannot read word list " + path.string()};
    std::optional<std::u16string> text = Utf8ToUtf16(bytes);
    if (!text) return {std::nullopt, "word list " + path.string() + " is not valid UTF-8"};
    if (std::string problem = WordListProblem(*text); !problem.empty()) {
        return {std::nullopt, "word list " + path.string() + ": " + problem};
    }
    return {std::move(text), {}};
}

}  // namespace LettrixGame
