// Merging: the trie's node ids grow with insertion, so every child has a higher id than its
// parent, and one pass from the highest id down meets each node after all of its children. A
// node is the same as one met before when it ends a word or not alike and has the same letters
// leading to the same merged children; a hash table of the merged nodes finds it.
#include "engine/PathTrie.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace LettrixGame {
namespace {

struct Merged {
    uint32_t mask = 0;
    uint32_t childrenAt = 0;  // its children's merged ids, in letter order, in mergedChildren
    bool endsWord = false;
    uint8_t fewest = 0;  // letters still needed below, at least and at most
    uint8_t most = 0;
};

uint64_t Mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

}  // namespace

PathTrie::PathTrie(const Trie& forward) {
    const std::size_t count = forward.NodeCount();
    std::vector<uint32_t> mergedOf(count);
    std::vector<Merged> merged;
    std::vector<uint32_t> mergedChildren;
    std::vector<uint32_t> table(std::bit_ceil(std::max<std::size_t>(count, 16)) * 2, UINT32_MAX);
    const std::size_t slots = table.size() - 1;
    std::vector<uint32_t> children;
    for (std::size_t node = count; node-- > 0;) {
        const Trie::NodeId id = static_cast<Trie::NodeId>(node);
        Merged candidate;
        candidate.mask = forward.LetterMask(id);
        candidate.endsWord = forward.IsTerminal(id);
        children.clear();
        uint64_t hash = Mix(candidate.mask, candidate.endsWord ? 1 : 0);
        int fewest = candidate.endsWord ? 0 : 1000;
        int most = 0;
        forward.ForEachChild(id, [&](int, Trie::NodeId child) {
            const uint32_t m = mergedOf[child];
            children.push_back(m);
            hash = Mix(hash, m);
            fewest = std::min(fewest, merged[m].fewest + 1);
            most = std::max(most, merged[m].most + 1);
        });
        if (fewest == 1000) fewest = static_cast<int>(lengthMask);  // no word at all: an empty range
        if (most > static_cast<int>(lengthMask)) return;            // too long a word
        candidate.fewest = static_cast<uint8_t>(fewest);
        candidate.most = static_cast<uint8_t>(most);
        std::size_t slot = hash & slots;
        for (;; slot = (slot + 1) & slots) {
            const uint32_t seen = table[slot];
            if (seen == UINT32_MAX) {
                candidate.childrenAt = static_cast<uint32_t>(mergedChildren.size());
                mergedChildren.insert(mergedChildren.end(), children.begin(), children.end());
                table[slot] = static_cast<uint32_t>(merged.size());
                mergedOf[node] = static_cast<uint32_t>(merged.size());
                merged.push_back(candidate);
                break;
            }
            const Merged& other = merged[seen];
            if (other.mask == candidate.mask && other.endsWord == candidate.endsWord &&
                std::equal(children.begin(), children.end(), mergedChildren.begin() + other.childrenAt)) {
                mergedOf[node] = seen;
                break;
            }
        }
    }
    if (count == 0 || mergedChildren.size() + 1 > childMask) return;

    // Each merged node's steps get consecutive records, given out breadth first from the root,
    // so that the steps every search takes lie together.
    std::vector<uint32_t> stepsAt(merged.size(), 0);
    std::vector<uint32_t> order{mergedOf[Trie::rootId]};
    std::vector<bool> isPlaced(merged.size(), false);
    isPlaced[order[0]] = true;
    uint32_t next = 1;
    for (std::size_t at = 0; at < order.size(); ++at) {
        const Merged& m = merged[order[at]];
        stepsAt[order[at]] = next;
        const int childCount = std::popcount(m.mask);
        next += static_cast<uint32_t>(childCount);
        for (int k = 0; k < childCount; ++k) {
            const uint32_t child = mergedChildren[m.childrenAt + static_cast<uint32_t>(k)];
            if (!isPlaced[child]) {
                isPlaced[child] = true;
                order.push_back(child);
            }
        }
    }
    const auto recordOf = [&](uint32_t m) {
        Node record;
        record.mask = merged[m].mask;
        record.packed = (merged[m].mask != 0 ? stepsAt[m] : 0u) | static_cast<uint32_t>(merged[m].fewest) << 20 |
                        static_cast<uint32_t>(merged[m].most) << 26;
        return record;
    };
    nodes_.resize(next);
    nodes_[rootId] = recordOf(order[0]);
    for (const uint32_t m : order) {
        const int childCount = std::popcount(merged[m].mask);
        for (int k = 0; k < childCount; ++k) {
            nodes_[stepsAt[m] + static_cast<uint32_t>(k)] =
                recordOf(mergedChildren[merged[m].childrenAt + static_cast<uint32_t>(k)]);
        }
    }

    // Indexed as a number in base 32 with digits letter + 1: the root at 0, its children at 1..32,
    // theirs at 33..1056.
    leads_.assign(1 + 32 + 32 * 32, Leads{});
    const auto gatherLeads = [&](NodeId node, Leads& leads) {
        for (uint32_t rest = nodes_[node].mask; rest != 0; rest &= rest - 1) {
            const int letter = std::countr_zero(rest);
            const Node& child = nodes_[Child(node, letter)];
            for (uint32_t next = child.mask; next != 0; next &= next - 1)
                leads.before[std::countr_zero(next)] |= 1u << letter;
            if (child.EndsWord()) leads.ends |= 1u << letter;
        }
    };
    gatherLeads(rootId, leads_[0]);
    for (uint32_t first = nodes_[rootId].mask; first != 0; first &= first - 1) {
        const int a = std::countr_zero(first);
        const NodeId afterA = Child(rootId, a);
        gatherLeads(afterA, leads_[1 + static_cast<std::size_t>(a)]);
        for (uint32_t second = nodes_[afterA].mask; second != 0; second &= second - 1) {
            const int b = std::countr_zero(second);
            gatherLeads(Child(afterA, b),
                        leads_[(1 + static_cast<std::size_t>(a)) * 32 + 1 + static_cast<std::size_t>(b)]);
        }
    }
}

}  // namespace LettrixGame
