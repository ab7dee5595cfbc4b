// The forward trie as the path search reads it: one 12-byte record per node, laid out breadth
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

    struct Node {
        uint32_t mask = 0;        // letters of the children
        uint32_t firstChild = 0;  // the child of the lowest letter; the others follow it
        LengthRange range;        // lengths of the words below (the node's own included)
        uint16_t spare = 0;
    };

    PathTrie() = default;
    // ranges[node]: the forward trie's length range below each of its nodes.
    PathTrie(const Trie& forward, const std::vector<LengthRange>& ranges);

    const Node& At(NodeId node) const { return nodes_[node]; }
    bool Has(NodeId node, int letter) const { return (nodes_[node].mask >> letter) & 1u; }
    // Only for a letter the node has.
    NodeId Child(NodeId node, int letter) const {
        const Node& n = nodes_[node];
        return n.firstChild + static_cast<uint32_t>(std::popcount(n.mask & ((1u << letter) - 1u)));
    }
    // The node a word ends at, or noNode when the word is not stored.
    static constexpr NodeId noNode = 0xFFFFFFFFu;
    NodeId WordNode(const std::u16string& word) const;

    std::size_t NodeCount() const { return nodes_.size(); }
    std::size_t Bytes() const { return nodes_.capacity() * sizeof(Node); }

private:
    std::vector<Node> nodes_;
};

}  // namespace LettrixGame
