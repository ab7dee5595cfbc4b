// The word lists of the game screen, read once per process, and the tries built from them.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace LettrixGame {

// A shipped word list (a path below content/); null with a log line when it cannot be read.
std::shared_ptr<const std::u16string> ShippedWordList(std::string_view relativePath);

// Stores the list in Lettrix::dict and builds both tries from it. The tries only ever grow,
// so a list already built into the record's present tries adds nothing and is not walked again
// (the list is held until a Reset() of the record replaces the tries).
void UseDictionary(const std::shared_ptr<const std::u16string>& list);

// What the client controller does at app start when it is not there: the computer's list goes
// into the tries, then the full list becomes the word-check list.
void PrepareOfflineDictionaries();

}  // namespace LettrixGame
