// Feeding a word-list text into the two tries: the forward trie of whole words and the trie of
// every word prefix read backwards. Feeding more lists only adds what is new (union).
#pragma once
#include "engine/Trie.h"

#include <string_view>

namespace LettrixGame {

// Lines holding a character outside а-я can never be traced on the board; the builders skip them.

// Adds every line of the text as a word of the forward trie.
void InsertWords(Trie& forward, std::u16string_view text);

// Adds every prefix of every line, each along its letters from the last to the first, and links
// the node that stores a prefix to the forward-trie node where that prefix ends (the deepest
// existing one when the forward trie lacks the prefix).
void InsertReversedPrefixes(Trie& inverted, const Trie& forward, std::u16string_view text);

}  // namespace LettrixGame
