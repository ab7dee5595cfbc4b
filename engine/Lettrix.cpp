// The shared record's defaults and its word-engine operations. The fast move search and the word
// rules run on explicit state; these operations hand them the record's members.
#include "engine/Lettrix.h"

#include "engine/EngineLog.h"
#include "engine/Letters.h"
#include "engine/MoveSearch.h"
#include "engine/SearchIndex.h"
#include "engine/TrieBuilding.h"

#include <algorithm>
#include <cassert>
#include <random>

namespace LettrixGame {
namespace {

// Derived search data for the record's tries, rebuilt when either trie has grown.
const SearchIndex& RecordSearchIndex() {
    static SearchIndex index;
    const Trie& forward = Lettrix::root.Pool();
    const Trie& inverted = Lettrix::invRoot.Pool();
    // The static index outlives Reset, which gives root and invRoot new pools, so it is checked on
    // each call against the pools of the moment.
    if (!index.IsCurrentFor(forward, inverted)) index = SearchIndex(forward, inverted);
    return index;
}

// Both ends are included, and first must not exceed last. The generator is seeded once and shared
// without a lock, so calls must not overlap.
int32_t ProcessRandom(int32_t first, int32_t last) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(first, last)(generator);
}

}  // namespace

Lettrix::Tree::Tree(TrieKind kind) : pool_(std::make_shared<Trie>(kind)) {}

Lettrix::Tree::Tree(std::shared_ptr<Trie> pool, Trie::NodeId node, std::u16string path)
    : pool_(std::move(pool)), node_(node), path_(std::move(path)) {}

// Position k in this text is the k that next takes: both read the same insertion order, so a
// position from GetLetterPosition can go straight to next.
std::optional<std::u16string> Lettrix::Tree::str() const {
    const std::vector<int> letters = pool_->LettersInInsertionOrder(node_);
    if (letters.empty()) return std::nullopt;
    std::u16string text;
    for (const int letter : letters) text.push_back(LetterAt(letter));
    return text;
}

std::optional<std::u16string> Lettrix::Tree::wrd() const {
    if (!pool_->IsTerminal(node_)) return std::nullopt;
    if (pool_->Kind() == TrieKind::Forward) return path_;
    // A reversed-prefix path runs from the new cell backwards, so it is turned round to reading
    // order: path "ок" gives the prefix "ко".
    return std::u16string(path_.rbegin(), path_.rend());
}

Lettrix::Tree Lettrix::Tree::next(std::size_t k) const {
    const std::vector<int> letters = pool_->LettersInInsertionOrder(node_);
    assert(k < letters.size() && "next[k] exists only for the letters of str");
    const int letter = letters[k];
    // The child shares the pool and so keeps it alive, even after Reset has given root another
    // one.
    return Tree(pool_, pool_->Child(node_, letter), path_ + LetterAt(letter));
}

void Lettrix::Reset() {
    // Assigning into the same object keeps the member references bound. dict becomes absent too,
    // and until it is set again both tree builders return without inserting anything.
    values = {};
    root = Tree(TrieKind::Forward);
    invRoot = Tree(TrieKind::ReversedPrefix);
}

int32_t Lettrix::GetLetterPosition(char16_t c, const std::optional<std::u16string>& str) {
    if (!str) return -1;
    const std::size_t at = str->find(c);
    return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

void Lettrix::BuildTree() {
    if (!dict) return;
    InsertWords(root.Pool(), *dict);
}

void Lettrix::BuildInvertedTree() {
    if (!dict) return;
    InsertReversedPrefixes(invRoot.Pool(), root.Pool(), *dict);
}

std::u16string Lettrix::GetRank(int32_t exp) {
    return RankName(exp);
}

std::optional<std::u16string> Lettrix::AddStartWord(int32_t length) {
    return AddStartWord(length, ProcessRandom);
}

std::optional<std::u16string> Lettrix::AddStartWord(int32_t length, const UniformInt& uniform) {
    std::optional<std::u16string> word =
        ChooseStartWord(dict ? std::u16string_view(*dict) : std::u16string_view{}, length, uniform);
    if (!word) return std::nullopt;
    for (std::size_t k = 0; k < word->size(); ++k) {
        const auto x = static_cast<int32_t>(k);
        // The word lies along row length / 2 from column 0: length 5 fills row 2. Cells off the
        // board, or an absent field, are skipped and the word is still returned; recording it in
        // words is left to the caller.
        if (IsAvialable(x, length / 2) == 1) (*field)(x, length / 2) = (*word)[k];
    }
    return word;
}

std::span<const std::u16string> Lettrix::UsedWords() {
    // lastWord is an index, not a count: -1 gives an empty span, 4 gives five words.
    const int32_t used = std::clamp(lastWord + 1, 0, static_cast<int32_t>(words.size()));
    return std::span<const std::u16string>(words.data(), static_cast<std::size_t>(used));
}

int32_t Lettrix::CheckPlayerTurn(const std::u16string& str) {
    return IsPlayableWord(dict ? std::u16string_view(*dict) : std::u16string_view{}, UsedWords(), str) ? 1 : 0;
}

static_assert(Difficulty::Grandmaster == bestScoreDifficulty, "the record's fifth strength is the search's best score");

std::optional<Turn> Lettrix::GetTurn() {
    // Cleared first, so that a call which finds nothing cannot leave the previous move behind.
    maxTurn.reset();
    if (!field) {
        EngineLog("Error");
        return std::nullopt;
    }
    // A count grid of the right shape keeps its marks, which are passed to the search; a missing
    // or misshapen one is replaced by a grid that is Free throughout.
    if (!count || !count->HasShape(field->Width(), field->Height())) {
        count.emplace(field->Width(), field->Height());
        FillCountArray(VisitMark::Free);
    }
    const Trie& forward = root.Pool();
    const Trie& inverted = invRoot.Pool();
    // Bonuses of another shape are treated as none, because the search reads them with the board's
    // own indices.
    const bool hasBonuses = bonuses && bonuses->HasShape(field->Width(), field->Height());
    maxTurn = FindBestTurn(SearchTries{forward, inverted, RecordSearchIndex()}, *field, UsedWords(), difficulty,
                           &*count, hasBonuses ? &*bonuses : nullptr);
    // The search's cell loops leave the record's indices one past the last cell, as they end.
    i = field->Width();
    // With no columns a loop over rows would never have started, so j keeps its value.
    j = field->Width() > 0 ? field->Height() : j;
    if (!maxTurn) EngineLog("Error");
    return maxTurn;
}

// The caller must have set i and j to the new cell, put the trial letter there and sized count;
// tree must already include the letter at (x, y). With f == 1 the walk goes forwards and
// tree.wrd() is a whole word; otherwise it goes backwards and wrd() is a prefix ending at the new
// cell.
void Lettrix::Find(const Tree& tree, int32_t x, int32_t y, int32_t f) {
    // The new cell lies on both the backward and the forward walk, so its mark drops twice.
    // Restoring the saved value, not Free, keeps it closed while the backward walk goes on.
    const int32_t remembered = (*count)(x, y);
    --(*count)(x, y);
    if (const std::optional<std::u16string> word = tree.wrd()) {
        if (f == 1) {
            bool isUsed = false;
            for (const std::u16string& used : UsedWords()) isUsed = isUsed || used == *word;
            const int length = maxTurn ? static_cast<int>(maxTurn->wrd.size()) : -1;
            // At difficulty 0 the cap is 3: a best of 5 letters yields to 4, a best of 2 yields to
            // 3, and a best of 3 stays. Equal lengths never replace.
            if (!isUsed && ReplacesBest(length, static_cast<int>(word->size()), LengthCap(difficulty))) {
                maxTurn = Turn{(*field)(i, j), i, j, *word};
            }
        } else {
            // Follows the prefix down the forward trie, then restarts at the new cell: after "ко",
            // with о the new letter, a neighbouring т can complete "кот". If a letter is missing,
            // the walk goes on from the last node reached.
            Tree node = root;
            for (const char16_t c : *word) {
                const int32_t position = GetLetterPosition(c, node.str());
                if (position < 0) break;
                node = node.next(static_cast<std::size_t>(position));
            }
            Find(node, i, j, 1);
        }
    }
    // Left, right, below, above is also the fast search's order. As the first of equally long
    // words stays, another order could pick a different move.
    CheckNextLetter(tree, x - 1, y, f);
    CheckNextLetter(tree, x + 1, y, f);
    CheckNextLetter(tree, x, y - 1, f);
    CheckNextLetter(tree, x, y + 1, f);
    (*count)(x, y) = remembered;
}

void Lettrix::CheckNextLetter(const Tree& tree, int32_t x, int32_t y, int32_t f) {
    // This must come before the reads of field and count, which need a cell on the board.
    if (IsAvialable(x, y) != 1) return;
    const int32_t position = GetLetterPosition((*field)(x, y), tree.str());
    // An empty cell ends the walk here, since a space is not among a node's letters; a mark below
    // Free means the cell is already on the path or closed.
    if (position < 0 || (*count)(x, y) < VisitMark::Free) return;
    Find(tree.next(static_cast<std::size_t>(position)), x, y, f);
}

int32_t Lettrix::IsAvialable(int32_t x, int32_t y) {
    return field && field->Contains(x, y) ? 1 : 0;
}

void Lettrix::FillCountArray(int32_t z) {
    if (!field) return;
    // Sizing count here lets Fill cover the whole board; without a field, count is left as it was.
    if (!count || !count->HasShape(field->Width(), field->Height())) {
        count.emplace(field->Width(), field->Height());
    }
    count->Fill(z);
}

}  // namespace LettrixGame
