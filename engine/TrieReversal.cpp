// The reversed-prefix trie built level by level from the forward trie instead of prefix by
// prefix: each node of the new trie at depth d stands for the forward nodes whose last d letters,
// read backwards, spell its path. Splitting those by their next letter back gives the children,
// so every forward node is touched once per letter of its path, in sequential passes.
//
// Inserting prefixes word by word would create a forward node's reversed path when the first word
// through that node is inserted; forward ids grow in exactly that order (word by word, then by
// length), so a child's place among its siblings is the rank of the smallest forward id below it.
#include "engine/Trie.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>
#include <vector>

namespace LettrixGame {
namespace {

// The next letters of an entry's path travel with it (up to twelve, five bits each), so that
// most steps back read nothing but the entry itself; longer paths refill from the forward trie.
struct Entry {
    uint64_t ahead;       // bits 0..59: upcoming letters, first in the low bits; bits 60..63: their count
    Trie::NodeId origin;  // the forward node whose reversed path is being followed
    Trie::NodeId cursor;  // the ancestor whose letter follows the ones ahead (the root: none)
    int32_t Letter() const { return (ahead >> 60) == 0 ? -1 : static_cast<int32_t>(ahead & 31); }
};

constexpr uint64_t aheadCapacity = 12;

uint64_t Ahead(uint64_t letters, uint64_t count) { return letters | count << 60; }

class ForwardSteps {
public:
    explicit ForwardSteps(const Trie& forward) : parent_(forward.NodeCount(), Trie::noNode), letter_(forward.NodeCount(), 0) {
        for (Trie::NodeId node = 0; node < forward.NodeCount(); ++node) {
            forward.ForEachChild(node, [&](int letter, Trie::NodeId child) {
                parent_[child] = node;
                letter_[child] = static_cast<uint8_t>(letter);
            });
        }
    }

    // Every non-root forward node with the first letters of its path read backwards.
    std::vector<Entry> FirstEntries() const {
        std::vector<Entry> entries(parent_.size());
        entries[0] = {0, 0, Trie::rootId};
        // Parents come before their children, so a child extends its parent's letters.
        for (Trie::NodeId node = 1; node < parent_.size(); ++node) {
            const Entry& up = entries[parent_[node]];
            const uint64_t count = up.ahead >> 60;
            if (count < aheadCapacity) {
                const uint64_t letters = (up.ahead & ((uint64_t{1} << 60) - 1)) << 5 | letter_[node];
                entries[node] = {Ahead(letters, count + 1), node, Trie::rootId};
            } else {
                entries[node] = {0, node, node};
                Refill(entries[node]);
            }
        }
        entries.erase(entries.begin());
        return entries;
    }

    // The entry one letter further back along its path.
    Entry Back(Entry entry) const {
        const uint64_t count = (entry.ahead >> 60) - 1;
        entry.ahead = Ahead((entry.ahead & ((uint64_t{1} << 60) - 1)) >> 5, count);
        if (count == 0 && entry.cursor != Trie::rootId) Refill(entry);
        return entry;
    }

private:
    void Refill(Entry& entry) const {
        uint64_t letters = 0;
        uint64_t count = 0;
        for (; count < aheadCapacity && entry.cursor != Trie::rootId; ++count) {
            letters |= uint64_t{letter_[entry.cursor]} << (5 * count);
            entry.cursor = parent_[entry.cursor];
        }
        entry.ahead = Ahead(letters, count);
    }

    std::vector<Trie::NodeId> parent_;
    std::vector<uint8_t> letter_;
};

// Orders a node's entries by their next letter; entries whose path is spelt out go first.
void SortByNextLetter(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last,
                      std::vector<Entry>& scratch) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size <= 24) {
        for (auto it = first + (size > 0 ? 1 : 0); it < last; ++it) {
            const Entry entry = *it;
            auto hole = it;
            for (; hole != first && (hole - 1)->Letter() > entry.Letter(); --hole) *hole = *(hole - 1);
            *hole = entry;
        }
        return;
    }
    std::array<uint32_t, 34> starts{};
    for (auto it = first; it != last; ++it) ++starts[static_cast<std::size_t>(it->Letter() + 2)];
    for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
    scratch.resize(size);
    for (auto it = first; it != last; ++it) scratch[starts[static_cast<std::size_t>(it->Letter() + 1)]++] = *it;
    std::copy(scratch.begin(), scratch.end(), first);
}

}  // namespace

void Trie::RebuildFromForward(const Trie& forward) {
    assert(kind_ == TrieKind::ReversedPrefix && forward.kind_ == TrieKind::Forward);
    const ForwardSteps steps(forward);

    links_.assign(1, Links{});
    meta_.assign(1, exactBit);
    partners_.assign(1, noNode);
    childIds_ = {};
    for (auto& blocks : freeBlocks_) blocks = {};

    std::vector<Entry> level = steps.FirstEntries();
    // level holds the entries of the nodes [levelFirst, levelEnd) in id order; bounds[k] is where
    // node levelFirst + k starts.
    std::vector<uint32_t> bounds{0, static_cast<uint32_t>(level.size())};
    NodeId levelFirst = rootId;
    std::vector<Entry> next;
    std::vector<uint32_t> nextBounds;
    std::vector<Entry> scratch;
    std::vector<std::pair<NodeId, NodeId>> siblings;  // (smallest origin, child id)

    while (!level.empty()) {
        next.clear();
        nextBounds.assign(1, 0);
        const NodeId nextFirst = static_cast<NodeId>(links_.size());
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const NodeId node = levelFirst + static_cast<NodeId>(k);
            const auto first = level.begin() + bounds[k];
            const auto last = level.begin() + bounds[k + 1];
            SortByNextLetter(first, last, scratch);
            auto it = first;
            if (it != last && it->Letter() < 0) {  // the path is spelt out: a stored prefix
                meta_[node] = static_cast<uint8_t>(meta_[node] | terminalBit);
                partners_[node] = it->origin;
                ++it;
            }
            links_[node].firstChild = static_cast<uint32_t>(links_.size());
            siblings.clear();
            while (it != last) {
                const int32_t letter = it->Letter();
                NodeId smallest = it->origin;
                for (; it != last && it->Letter() == letter; ++it) {
                    smallest = std::min(smallest, it->origin);
                    next.push_back(steps.Back(*it));
                }
                nextBounds.push_back(static_cast<uint32_t>(next.size()));
                links_[node].mask |= 1u << letter;
                siblings.emplace_back(smallest, static_cast<NodeId>(links_.size()));
                links_.push_back({});
                meta_.push_back(exactBit);
                partners_.push_back(noNode);
            }
            std::sort(siblings.begin(), siblings.end());
            for (std::size_t rank = 0; rank < siblings.size(); ++rank) {
                uint8_t& meta = meta_[siblings[rank].second];
                meta = static_cast<uint8_t>(meta | (rank & rankMask));
            }
            if (links_[node].mask == 0) links_[node].firstChild = 0;
        }
        std::swap(level, next);
        std::swap(bounds, nextBounds);
        levelFirst = nextFirst;
    }

    links_.shrink_to_fit();
    meta_.shrink_to_fit();
    partners_.shrink_to_fit();
    isDirect_ = true;
    hasPartialPartners_ = false;
    ++version_;
    compactedVersion_ = version_;
    mirror_ = {&forward, forward.Version()};
}

}  // namespace LettrixGame
