// Owning both tries keeps the search data in step with them.
#include "engine/WordTries.h"

#include "engine/TrieBuilding.h"

namespace LettrixGame {

WordTries::WordTries() : index_(forward_, inverted_) {}

void WordTries::AddList(std::u16string_view text) {
    InsertWords(forward_, text);
    InsertReversedPrefixes(inverted_, forward_, text);
    index_ = SearchIndex(forward_, inverted_);
}

std::size_t WordTries::WordCount() const {
    std::size_t words = 0;
    for (Trie::NodeId node = 0; node < forward_.NodeCount(); ++node) words += forward_.IsTerminal(node) ? 1 : 0;
    return words;
}

}  // namespace LettrixGame
