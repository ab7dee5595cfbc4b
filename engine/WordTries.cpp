// Owning the tries keeps the search data in step with them. The path search needs only the
// forward trie; the reversed-prefix trie is built only for lists it cannot hold.
#include "engine/WordTries.h"

#include "engine/TrieBuilding.h"

namespace LettrixGame {

WordTries::WordTries() : index_(forward_) {}

void WordTries::AddList(std::u16string_view text) {
    InsertWords(forward_, text);
    index_ = SearchIndex(forward_);
    if (!index_.UsesPaths()) {
        inverted_.RebuildFromForward(forward_);
        index_ = SearchIndex(forward_, inverted_);
    }
}

std::size_t WordTries::WordCount() const {
    std::size_t words = 0;
    for (Trie::NodeId node = 0; node < forward_.NodeCount(); ++node) words += forward_.IsTerminal(node) ? 1 : 0;
    return words;
}

}  // namespace LettrixGame
