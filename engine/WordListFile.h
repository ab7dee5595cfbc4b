// Reading a word-list file and checking its format: UTF-8, one word of а-я per line, every
// line ended by a line feed.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace LettrixGame {

struct WordListLoad {
    std::optional<std::u16string> text;  // the list, when it could be read and is well formed
    std::string error;                   // otherwise what is wrong, naming the file and line
};

WordListLoad LoadWordList(const std::filesystem::path& path);

// The format check alone; an empty string when the text is well formed.
std::string WordListProblem(std::u16string_view text);

}  // namespace LettrixGame
