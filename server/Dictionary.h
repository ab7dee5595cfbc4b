// The word lists the server plays with: the main list as a hash set (the move check), its text
// (the start word), and both lists' tries (computer moves and the end test), built once at start
// and shared read-only by every thread.
#pragma once
#include "engine/WordTries.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

namespace LettrixServer {

class Dictionary {
public:
    // Reads words/dictionaryBot.txt and words/dictionary.txt below contentDir; throws
    // std::runtime_error naming the file when one is missing or malformed.
    explicit Dictionary(const std::filesystem::path& contentDir);
    // From list texts, for tests.
    Dictionary(std::u16string botList, std::u16string mainList);

    const std::unordered_set<std::u16string>& MainWords() const { return mainWords_; }
    const std::u16string& MainListText() const { return mainText_; }
    const LettrixGame::WordTries& Tries() const { return tries_; }

private:
    void Build(const std::u16string& botList);

    std::u16string mainText_;
    std::unordered_set<std::u16string> mainWords_;
    LettrixGame::WordTries tries_;
};

}  // namespace LettrixServer
