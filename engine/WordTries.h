// The dictionary tries and their search data, owned together: what a program that is not the
// app (the server, the command-line engine, benchmarks) builds once and then shares read-only.
// The reversed-prefix trie stays empty unless the lists are too large for the path search.
#pragma once
#include "engine/Grid.h"
#include "engine/MoveSearch.h"
#include "engine/SearchIndex.h"
#include "engine/Trie.h"
#include "engine/Turn.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace LettrixGame {

class WordTries {
public:
    WordTries();
    // The index points into this object's own tries: a copy would read the original's.
    WordTries(const WordTries&) = delete;
    WordTries& operator=(const WordTries&) = delete;

    // Feeds one word-list text to the tries, as the app does for each of its lists.
    void AddList(std::u16string_view text);

    const Trie& Forward() const { return forward_; }
    const Trie& Inverted() const { return inverted_; }
    const SearchIndex& Index() const { return index_; }
    SearchTries ForSearch() const { return {forward_, inverted_, index_}; }

    std::size_t WordCount() const;
    std::size_t Bytes() const { return forward_.Bytes() + inverted_.Bytes() + index_.Bytes(); }

    std::optional<Turn> BestTurn(const Grid<char16_t>& field, std::span<const std::u16string> usedWords,
                                 int difficulty) const {
        return FindBestTurn(ForSearch(), field, usedWords, difficulty);
    }

private:
    Trie forward_{TrieKind::Forward};
    Trie inverted_{TrieKind::ReversedPrefix};
    SearchIndex index_;
};

}  // namespace LettrixGame
