// Finds the files that come with the build (word lists, fonts, pictures, sounds).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace LettrixGame {

// The content folder: $LETTRIX_CONTENT_DIR when set, else PREFIX/share/lettrix of an installed
// program in PREFIX/bin or PREFIX/games (PREFIX/share/PROGRAM first), otherwise the source
// tree's content/.
std::filesystem::path ContentDir();

// A file below the content folder, e.g. ContentPath("words/dictionary.txt").
std::filesystem::path ContentPath(std::string_view relative);

// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadContentFile(const std::filesystem::path& path);

inline constexpr std::string_view botWordListFile = "words/dictionaryBot.txt";
inline constexpr std::string_view fullWordListFile = "words/dictionary.txt";

}  // namespace LettrixGame
