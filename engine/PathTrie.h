// The forward trie as the path search reads it: one 8-byte record per node, laid out breadth
// first so that every node's children are consecutive, each with the length range of the words
// below it. A step of the search is then one record, and a node's children share cache lines.
#pragma once
#include "engine/Trie.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace LettrixGame {

struct LengthRange {
    uint8_t shortest = 255;  // an empty range has shortest > longest
    uint8_t longest = 0;
};

class PathTrie {
public:
    using NodeId = uint32_t;
    static constexpr NodeId rootId = 0;

    // 8 bytes: the child letters, then the first child's id and the length range in 20, 6 and
    // 6 bits. Tries too large for that are not laid out (Usable() is false).
    struct Node {
        uint32_t mask = 0;    // letters of the children
        uint32_t packed = 0;  // the child of the lowest letter (the others follow it), the range
        uint32_t FirstChild() const { return packed & childMask; }
        LengthRange Range() const {
            return {static_cast<uint8_t>((packed >> 20) & lengthMask), static_cast<uint8_t>(packed >> 26)};
        }
    };
    static constexpr uint32_t childMask = (1u << 20) - 1u;
    static constexpr uint32_t lengthMask = 63;

    PathTrie() = default;
    // ranges[node]: the forward trie's length range below each of its nodes.
    PathTrie(const Trie& forward, const std::vector<LengthRange>& ranges);

    // False when the trie had more nodes or longer words than a record holds.
    bool Usable() const { return !nodes_.empty(); }

    const Node& At(NodeId node) const { return nodes_[node]; }
    bool Has(NodeId node, int letter) const { return (nodes_[node].mask >> letter) & 1u; }
    // Only for a letter the node has.
    NodeId Child(NodeId node, int letter) const {
        const Node& n = nodes_[node];
        return n.FirstChild() + static_cast<uint32_t>(std::popcount(n.mask & ((1u << letter) - 1u)));
    }
    void Prefetch(NodeId node) const { __builtin_prefetch(nodes_.data() + node); }

    // The node a word ends at, or noNode when the word is not stored.
    static constexpr NodeId noNode = 0xFFFFFFFFu;
    NodeId WordNode(const std::u16string& word) const;

    std::size_t NodeCount() const { return nodes_.size(); }
    std::size_t Bytes() const { return nodes_.capacity() * sizeof(Node); }

private:
    std::vector<Node> nodes_;
};

}  // namespace LettrixGame
