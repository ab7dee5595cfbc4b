// The word lists the server plays with: the main list as a hash set (the move check), its text
// (the start word), and both lists' tries (computer moves and the end test), built once at start
// and shared read-only by every thread.
#pragma once
#include "server/AcceptedWords.h"

#include "engine/WordTries.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace LettrixServer {

class Dictionary {
public:
    // Reads words/dictionaryBot.txt and words/dictionary.txt below contentDir; throws
    // std::runtime_error naming the file when one is missing or malformed.
    explicit Dictionary(const std::filesystem::path& contentDir);
    // From list texts, for tests.
    Dictionary(std::u16string botList, std::u16string mainList);

    const std::unordered_set<std::u16string>& MainWords() const { return mainWords_; }
    // The move check's list: the main list and the operator's accepted words.
    WordCheck CheckList() const { return {mainWords_, &accepted_}; }
    // The one part that changes while the server runs (atomically, from the accepted-words poll).
    AcceptedWords& Accepted() const { return accepted_; }
    const std::u16string& MainListText() const { return mainText_; }
    const LettrixGame::WordTries& Tries() const { return tries_; }

    // A start word by the engine's rule (the first five-letter line, each later one replacing it
    // with probability 1/500), drawn by geometric jumps over the five-letter lines: the same
    // distribution without a draw per line, since a table forms for every finished game.
    // Empty when the list has no five-letter word.
    std::u16string StartWord(std::mt19937_64& random) const;

private:
    void Build(const std::u16string& botList);

    std::u16string mainText_;
    std::unordered_set<std::u16string> mainWords_;
    std::vector<std::u16string> fiveLetterWords_;  // in list order
    LettrixGame::WordTries tries_;
    mutable AcceptedWords accepted_;
};

}  // namespace LettrixServer
