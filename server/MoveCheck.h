// The check of one move exactly as the app checks it: the cell, its neighbours, the used words,
// the dictionary, and a path through the new letter. Also the end-of-game question "can the
// side to move make any word at all".
#pragma once
#include "server/AcceptedWords.h"
#include "server/Board.h"

#include "engine/Trie.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

namespace LettrixServer {

// The reason byte of PACKET_CHECK_WORD, or Accepted.
enum class MoveVerdict : int8_t {
    Accepted = -1,
    NotInList = 0,
    AlreadyUsed = 1,
    Illegal = 2,  // the cell, the letter or the word's form
    NoPath = 3,   // no path of the word through the new letter
};

inline constexpr std::size_t shortestWord = 2;
inline constexpr std::size_t longestWord = 25;

MoveVerdict CheckMove(const Board& board, std::span<const std::u16string> usedWords, const WordCheck& wordList,
                      int32_t r, int32_t x, char16_t c, std::u16string_view word);

// True when some path of distinct, orthogonally adjacent letters spells word and passes (r, x).
bool HasPathThrough(const Board& board, int32_t r, int32_t x, std::u16string_view word);

struct FoundMove {
    int32_t r = 0, x = 0;
    char16_t c = u' ';
    std::u16string word;
};

// The first move in board order: one letter in an empty cell next to a letter that makes some
// word of the trie, not yet used, along a path through that cell. nullopt when there is none.
std::optional<FoundMove> FirstMove(const LettrixGame::Trie& forward, const Board& board,
                                   std::span<const std::u16string> usedWords);

// The end test: whether FirstMove finds anything; stops at the first word.
bool AnyMoveExists(const LettrixGame::Trie& forward, const Board& board, std::span<const std::u16string> usedWords);

// The same test for a game in progress. known is a move found by an earlier test of the same
// game: letters are only ever added and used words only grow, so while its cell is still empty
// and its word unused it is still a move, and no walk is needed. Otherwise the board is walked
// (from its last cell backwards, away from where a first-in-board-order player plays) and known
// becomes the move found, or nullopt.
bool AnyMoveExists(const LettrixGame::Trie& forward, const Board& board, std::span<const std::u16string> usedWords,
                   std::optional<FoundMove>& known);

}  // namespace LettrixServer
