// The node pool's growth and compaction.
#include "engine/Trie.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <utility>

namespace LettrixGame {

uint64_t Trie::Identity::Next() {
    // Tries are made on several threads (the server's pools, tests); only uniqueness matters.
    static std::atomic<uint64_t> last{0};
    // The first value handed out is 1, so a default State, whose identity is 0, matches no trie.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Trie::Trie(TrieKind kind) : kind_(kind) {
    // The root gets id 0 here, and a trie with no words is therefore already at version 1, not 0.
    AddNode(0);
}

std::size_t Trie::Bytes() const {
    std::size_t bytes = links_.capacity() * sizeof(Links) + meta_.capacity() + childIds_.capacity() * sizeof(NodeId) +
                        partners_.capacity() * sizeof(NodeId);
    for (const auto& blocks : freeBlocks_) bytes += blocks.capacity() * sizeof(uint32_t);
    return bytes;
}

// Ids are pool positions and are never reused. The partner list grows in step with the links, so a
// node id indexes both.
Trie::NodeId Trie::AddNode(uint32_t rank) {
    const auto id = static_cast<NodeId>(links_.size());
    links_.push_back({});
    meta_.push_back(static_cast<uint8_t>(rank & rankMask));
    if (kind_ == TrieKind::ReversedPrefix) partners_.push_back(noNode);
    ++version_;
    return id;
}

// The capacity must be a power of two from 1 to 32: 8 has three trailing zeros and uses class 3. A
// reused block still holds old ids, which the caller overwrites.
uint32_t Trie::AllocateBlock(uint32_t capacity) {
    const int blockClass = std::countr_zero(capacity);
    if (auto& blocks = freeBlocks_[static_cast<std::size_t>(blockClass)]; !blocks.empty()) {
        const uint32_t start = blocks.back();
        blocks.pop_back();
        return start;
    }
    const auto start = static_cast<uint32_t>(childIds_.size());
    childIds_.resize(childIds_.size() + capacity);
    return start;
}

void Trie::ReleaseBlock(uint32_t start, uint32_t size) {
    if (size == 0) return;
    // A compacted block may have any size; it serves the largest power of two that fits in it.
    const int blockClass = std::bit_width(size) - 1;
    // A block of 6 goes to class 2 and is handed out again as 4 slots.
    freeBlocks_[static_cast<std::size_t>(blockClass)].push_back(start);
}

// In the direct layout firstChild is a child id; afterwards it is a position in childIds_. The
// version stays, since the trie holds the same strings.
void Trie::MakeIndirect() {
    if (!isDirect_) return;
    childIds_.resize(links_.size() > 0 ? links_.size() - 1 : 0);
    for (std::size_t k = 0; k < childIds_.size(); ++k) childIds_[k] = static_cast<NodeId>(k + 1);
    // Every child id k + 1 sits at position k: the block positions stay as they are.
    for (Links& links : links_) {
        // First child id 5 becomes position 4. Leaves hold 0, which the subtraction would wrap
        // around.
        if (links.mask != 0) links.firstChild -= 1;
    }
    isDirect_ = false;
}

Trie::NodeId Trie::ChildOrAdd(NodeId node, int letter) {
    assert(letter >= 0 && letter < 32 && "a trie letter is an index into the 32-letter alphabet");
    MakeIndirect();
    const uint32_t bit = 1u << letter;
    const uint32_t mask = links_[node].mask;
    // Counts the children with smaller letters: with letters 1, 2 and 4 present, letter 3 belongs
    // at position 2.
    const auto position = static_cast<uint32_t>(std::popcount(mask & (bit - 1)));
    if ((mask & bit) != 0) return childIds_[links_[node].firstChild + position];

    const auto count = static_cast<uint32_t>(std::popcount(mask));
    const bool isExact = (meta_[node] & exactBit) != 0;
    // Capacity is not stored but worked out from the count: 3 children sit in a block of 4, or of
    // exactly 3 after compaction.
    const uint32_t capacity = count == 0 ? 0 : (isExact ? count : std::bit_ceil(count));
    uint32_t first = links_[node].firstChild;
    if (count == capacity) {
        // A full block of 4 moves to one of 8. The allocation may move childIds_, so iterators are
        // taken only after it.
        const uint32_t block = AllocateBlock(std::bit_ceil(count + 1));
        std::copy_n(childIds_.begin() + first, count, childIds_.begin() + block);
        ReleaseBlock(first, capacity);
        first = block;
        // If the bit stayed, the next call would take the new block for a full one.
        meta_[node] = static_cast<uint8_t>(meta_[node] & ~exactBit);
    }
    // The count before insertion is the new child's rank. Adding the node can move links_, so no
    // reference into it is held across this call.
    const NodeId child = AddNode(count);
    std::copy_backward(childIds_.begin() + first + position, childIds_.begin() + first + count,
                       childIds_.begin() + first + count + 1);
    childIds_[first + position] = child;
    links_[node].mask = mask | bit;
    links_[node].firstChild = first;
    return child;
}

void Trie::MarkTerminal(NodeId node) {
    // Marking a stored word again leaves the version alone, so feeding in duplicates does not
    // outdate derived data.
    if (IsTerminal(node)) return;
    meta_[node] = static_cast<uint8_t>(meta_[node] | terminalBit);
    ++version_;
}

void Trie::Compact() {
    if (compactedVersion_ == version_ || isDirect_) return;
    std::vector<NodeId> packed;
    packed.reserve(links_.size());
    for (std::size_t node = 0; node < links_.size(); ++node) {
        Links& links = links_[node];
        const auto count = static_cast<uint32_t>(std::popcount(links.mask));
        const auto start = static_cast<uint32_t>(packed.size());
        // Copies the block through the old firstChild, which the next line overwrites.
        packed.insert(packed.end(), childIds_.begin() + links.firstChild, childIds_.begin() + links.firstChild + count);
        links.firstChild = start;
        meta_[node] = static_cast<uint8_t>(meta_[node] | exactBit);
    }
    childIds_ = std::move(packed);
    // The free lists hold positions in the old array; kept, they would hand out slots now in use.
    for (auto& blocks : freeBlocks_) blocks = {};
    links_.shrink_to_fit();
    meta_.shrink_to_fit();
    partners_.shrink_to_fit();
    compactedVersion_ = version_;
}

std::vector<int> Trie::LettersInInsertionOrder(NodeId node) const {
    std::vector<std::pair<int, int>> byRank;  // (rank, letter)
    // Letters first inserted as 7, 2, 5 are visited as (1, 2), (2, 5), (0, 7); sorting by rank
    // restores 7, 2, 5.
    ForEachChild(node, [&](int letter, NodeId child) { byRank.emplace_back(meta_[child] & rankMask, letter); });
    std::sort(byRank.begin(), byRank.end());
    std::vector<int> letters;
    letters.reserve(byRank.size());
    for (const auto& [rank, letter] : byRank) letters.push_back(letter);
    return letters;
}

}  // namespace LettrixGame
