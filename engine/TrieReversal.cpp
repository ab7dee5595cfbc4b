// The reversed-prefix trie built level by level from the forward trie instead of prefix by
// prefix (a branch that only one path follows is laid out as a chain at once): each node of the new trie at depth d stands for the forward nodes whose last d letters,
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

// The next letters of an entry's path travel with it, so that most steps back read nothing but
// the entry itself: ten 6-bit slots, the next letter lowest, each holding letter + 1; an empty
// slot ends the letters known so far (the path itself ends there when the cursor is the root).
struct Entry {
    uint64_t ahead;
    Trie::NodeId origin;  // the forward node whose reversed path is being followed
    Trie::NodeId cursor;  // the ancestor whose letter follows the ones ahead (the root: none)
    uint32_t Key() const { return static_cast<uint32_t>(ahead & slotMask); }  // 0: the path is spelt out
    int32_t Letter() const { return static_cast<int32_t>(Key()) - 1; }

    static constexpr uint64_t slotBits = 6;
    static constexpr uint64_t slotMask = (uint64_t{1} << slotBits) - 1;
    static constexpr uint64_t slots = 10;
};

class ForwardSteps {
public:
    explicit ForwardSteps(const Trie& forward)
        : parent_(forward.NodeCount(), Trie::noNode), letter_(forward.NodeCount(), 0) {
        for (Trie::NodeId node = 0; node < forward.NodeCount(); ++node) {
            forward.ForEachChild(node, [&](int letter, Trie::NodeId child) {
                parent_[child] = node;
                letter_[child] = static_cast<uint8_t>(letter);
            });
        }
    }

    // Every non-root forward node with the first letters of its path read backwards.
    std::vector<Entry> FirstEntries() const {
        std::vector<Entry> entries(parent_.size() - 1);  // node n at n - 1
        const auto at = [&](Trie::NodeId node) -> Entry& { return entries[node - 1]; };
        std::vector<uint8_t> known(parent_.size(), 0);  // letters in each entry's slots
        // Parents come before their children, so a child extends its parent's letters.
        for (Trie::NodeId node = 1; node < parent_.size(); ++node) {
            const Trie::NodeId parent = parent_[node];
            if (known[parent] < Entry::slots - 1) {
                const uint64_t ahead = parent == Trie::rootId ? 0 : at(parent).ahead;
                at(node) = {ahead << Entry::slotBits | (letter_[node] + 1u), node, Trie::rootId};
                known[node] = static_cast<uint8_t>(known[parent] + 1);
            } else {
                at(node) = {0, node, node};
                Refill(at(node));
                known[node] = Entry::slots;
            }
        }
        return entries;
    }

    // The entry one letter further back along its path.
    Entry Back(Entry entry) const {
        entry.ahead >>= Entry::slotBits;
        if (entry.ahead == 0 && entry.cursor != Trie::rootId) Refill(entry);
        return entry;
    }

private:
    void Refill(Entry& entry) const {
        uint64_t ahead = 0;
        for (uint64_t slot = 0; slot < Entry::slots && entry.cursor != Trie::rootId; ++slot) {
            ahead |= (letter_[entry.cursor] + uint64_t{1}) << (Entry::slotBits * slot);
            entry.cursor = parent_[entry.cursor];
        }
        entry.ahead = ahead;
    }

    std::vector<Trie::NodeId> parent_;
    std::vector<uint8_t> letter_;
};

// Orders a small node's entries by their next letter; entries whose path is spelt out go first.
void SortByNextLetter(std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) {
    for (auto it = first + (first != last ? 1 : 0); it < last; ++it) {
        const Entry entry = *it;
        auto hole = it;
        for (; hole != first && (hole - 1)->Key() > entry.Key(); --hole) *hole = *(hole - 1);
        *hole = entry;
    }
}

// Above this many entries a node's entries are counted by letter and scattered straight into
// the next level instead of being sorted in place.
constexpr std::ptrdiff_t smallNode = 12;

}  // namespace

void Trie::RebuildFromForward(const Trie& forward) {
    assert(kind_ == TrieKind::ReversedPrefix && forward.kind_ == TrieKind::Forward);
    const ForwardSteps steps(forward);

    // Growing the pools step by step would copy them and touch fresh pages again and again; the
    // reversed-prefix trie of a word list has about three nodes per forward node.
    const std::size_t expected = 3 * forward.NodeCount() + 1;
    links_.clear();
    links_.reserve(expected);
    meta_.clear();
    meta_.reserve(expected);
    partners_.clear();
    partners_.reserve(expected);
    links_.push_back({});
    meta_.push_back(exactBit);
    partners_.push_back(noNode);
    childIds_ = {};
    for (auto& blocks : freeBlocks_) blocks = {};

    std::vector<Entry> level = steps.FirstEntries();
    // level holds the entries of the nodes levelNodes[k], those of node k from bounds[k].
    std::vector<NodeId> levelNodes{rootId};
    std::vector<uint32_t> bounds{0, static_cast<uint32_t>(level.size())};
    std::vector<Entry> next;
    std::vector<NodeId> nextNodes;
    std::vector<uint32_t> nextBounds;
    std::vector<std::pair<NodeId, NodeId>> siblings;  // (smallest origin, child id)
    std::vector<std::pair<NodeId, Entry>> chains;     // children below which only one path goes on

    const auto addNode = [&] {
        links_.push_back({});
        meta_.push_back(exactBit);
        partners_.push_back(noNode);
    };
    const auto markStored = [&](NodeId node, NodeId origin) {
        meta_[node] = static_cast<uint8_t>(meta_[node] | terminalBit);
        partners_[node] = origin;
    };

    next.reserve(level.size());
    while (!levelNodes.empty()) {
        next.clear();
        nextNodes.clear();
        nextBounds.assign(1, 0);
        for (std::size_t k = 0; k < levelNodes.size(); ++k) {
            const NodeId node = levelNodes[k];
            const auto first = level.begin() + bounds[k];
            const auto last = level.begin() + bounds[k + 1];
            const auto firstChild = static_cast<NodeId>(links_.size());
            uint32_t mask = 0;
            siblings.clear();
            chains.clear();
            if (last - first > smallNode) {
                std::array<uint32_t, 33> counts{};
                std::array<NodeId, 33> smallest;
                smallest.fill(noNode);
                for (auto it = first; it != last; ++it) {
                    const uint32_t key = it->Key();
                    ++counts[key];
                    smallest[key] = std::min(smallest[key], it->origin);
                }
                if (counts[0] > 0) markStored(node, smallest[0]);  // the path is spelt out
                std::array<uint32_t, 33> starts{};
                auto end = static_cast<uint32_t>(next.size());
                for (uint32_t key = 1; key < counts.size(); ++key) {
                    if (counts[key] == 0) continue;
                    const auto child = static_cast<NodeId>(firstChild + siblings.size());
                    starts[key] = end;
                    end += counts[key];
                    nextNodes.push_back(child);
                    nextBounds.push_back(end);
                    mask |= 1u << (key - 1);
                    siblings.emplace_back(smallest[key], child);
                }
                next.resize(end);
                for (auto it = first; it != last; ++it) {
                    if (const uint32_t key = it->Key(); key != 0) next[starts[key]++] = steps.Back(*it);
                }
            } else {
                SortByNextLetter(first, last);
                auto it = first;
                if (it != last && it->Key() == 0) markStored(node, (it++)->origin);  // the path is spelt out
                while (it != last) {
                    const uint32_t key = it->Key();
                    const auto child = static_cast<NodeId>(firstChild + siblings.size());
                    const auto groupFirst = it;
                    NodeId smallest = it->origin;
                    for (; it != last && it->Key() == key; ++it) smallest = std::min(smallest, it->origin);
                    if (it - groupFirst == 1) {
                        chains.emplace_back(child, steps.Back(*groupFirst));
                    } else {
                        for (auto entry = groupFirst; entry != it; ++entry) next.push_back(steps.Back(*entry));
                        nextNodes.push_back(child);
                        nextBounds.push_back(static_cast<uint32_t>(next.size()));
                    }
                    mask |= 1u << (key - 1);
                    siblings.emplace_back(smallest, child);
                }
            }

            // The children at consecutive ids, then the chains below single-path children.
            for (std::size_t j = 0; j < siblings.size(); ++j) addNode();
            links_[node] = {mask, mask == 0 ? 0 : firstChild};
            if (!std::is_sorted(siblings.begin(), siblings.end())) std::sort(siblings.begin(), siblings.end());
            for (std::size_t rank = 0; rank < siblings.size(); ++rank) {
                uint8_t& meta = meta_[siblings[rank].second];
                meta = static_cast<uint8_t>(meta | (rank & rankMask));
            }
            for (auto [chainNode, entry] : chains) {
                for (; entry.Key() != 0; entry = steps.Back(entry)) {
                    const auto child = static_cast<NodeId>(links_.size());
                    addNode();
                    links_[chainNode] = {1u << entry.Letter(), child};
                    chainNode = child;
                }
                markStored(chainNode, entry.origin);
            }
        }
        std::swap(level, next);
        std::swap(levelNodes, nextNodes);
        std::swap(bounds, nextBounds);
    }

    if (links_.capacity() > links_.size() + links_.size() / 8) {
        links_.shrink_to_fit();
        meta_.shrink_to_fit();
        partners_.shrink_to_fit();
    }
    isDirect_ = true;
    hasPartialPartners_ = false;
    ++version_;
    compactedVersion_ = version_;
    mirror_ = {true, forward.CurrentState()};
}

}  // namespace LettrixGame
