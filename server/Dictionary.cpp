// Loading the word lists once.
#include "server/Dictionary.h"

#include "engine/WordListFile.h"
#include "engine/WordListText.h"

#include <stdexcept>

namespace LettrixServer {
namespace {

std::u16string Load(const std::filesystem::path& path) {
    LettrixGame::WordListLoad load = LettrixGame::LoadWordList(path);
    if (!load.text) throw std::runtime_error(load.error);
    return std::move(*load.text);
}

}  // namespace

Dictionary::Dictionary(const std::filesystem::path& contentDir) {
    const std::u16string botList = Load(contentDir / "words/dictionaryBot.txt");
    mainText_ = Load(contentDir / "words/dictionary.txt");
    Build(botList);
}

Dictionary::Dictionary(std::u16string botList, std::u16string mainList) : mainText_(std::move(mainList)) {
    Build(botList);
}

void Dictionary::Build(const std::u16string& botList) {
    // The app feeds the computer's list first, then the main list; the search order depends on it.
    tries_.AddList(botList);
    tries_.AddList(mainText_);
    LettrixGame::ForEachLine(mainText_, [this](std::u16string_view line) {
        if (!line.empty()) mainWords_.emplace(line);
        if (line.size() == 5) fiveLetterWords_.emplace_back(line);
    });
}

std::u16string Dictionary::StartWord(std::mt19937_64& random) const {
    if (fiveLetterWords_.empty()) return {};
    // The rule keeps the last line whose 1-in-500 draw came out; the gaps between such lines are geometric.
    std::geometric_distribution<std::size_t> gap(1.0 / 500.0);
    std::size_t chosen = 0;
    for (std::size_t position = gap(random) + 1; position < fiveLetterWords_.size(); position += gap(random) + 1)
        chosen = position;
    return fiveLetterWords_[chosen];
}

}  // namespace LettrixServer
