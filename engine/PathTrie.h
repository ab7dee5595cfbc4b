// The forward trie as the path search reads it: the word graph with equal endings merged (two
// nodes below which the same endings make words are one), held as 8-byte records. A record
// stands for a step to a child: that child's letters, where the child's own steps start, and
// how many letters the words below it still need, at least and at most. A node's steps are
// consecutive, so a step of the search reads one record, and the whole graph of the shipped
// lists (about 88,000 records) fits in a core's second-level cache.
#pragma once
#include "engine/Trie.h"

#include <array>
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
    using NodeId = uint32_t;  // a record: the root's, or a step's
    static constexpr NodeId rootId = 0;

    // The child letters, then the first step's record and the letters still needed, at least and
    // at most (0 at least: a word ends here), in 20, 6 and 6 bits. Tries too large for that are
    // not laid out (Usable() is false).
    struct Node {
        uint32_t mask = 0;
        uint32_t packed = 0;
        uint32_t FirstChild() const { return packed & childMask; }
        // The lengths of the words below, for a node this many letters from the root.
        LengthRange Range(int depth) const {
            return {static_cast<uint8_t>(depth + static_cast<int>((packed >> 20) & lengthMask)),
                    static_cast<uint8_t>(depth + static_cast<int>(packed >> 26))};
        }
        bool EndsWord() const { return ((packed >> 20) & lengthMask) == 0; }
        // The step for a letter the node has.
        uint32_t ChildOf(int letter) const {
            return FirstChild() + static_cast<uint32_t>(std::popcount(mask & ((1u << letter) - 1u)));
        }
    };
    static constexpr uint32_t childMask = (1u << 20) - 1u;
    static constexpr uint32_t lengthMask = 63;

    PathTrie() = default;
    explicit PathTrie(const Trie& forward);

    // False when the trie had more records or longer words than a record holds.
    bool Usable() const { return !nodes_.empty(); }

    const Node& At(NodeId node) const { return nodes_[node]; }
    bool Has(NodeId node, int letter) const { return (nodes_[node].mask >> letter) & 1u; }
    // Only for a letter the node has.
    NodeId Child(NodeId node, int letter) const { return nodes_[node].ChildOf(letter); }

    // For the root and the nodes up to leadDepth letters below it: per letter a, the letters of the node's children
    // that have a child a, and the letters of the children that end a word. The search reads
    // there which letters may follow a node onto an empty cell instead of trying them all.
    struct Leads {
        std::array<uint32_t, 32> before{};
        uint32_t ends = 0;
    };
    // For the node of the word's first letters (up to leadDepth of them, given by letters).
    const Leads& LeadsAfter(const int8_t* letters, int depth) const {
        std::size_t at = 0;
        for (int k = 0; k < depth; ++k) at = at * 32 + 1 + static_cast<std::size_t>(letters[k]);
        return leads_[at];
    }
    static constexpr int leadDepth = 2;

    std::size_t NodeCount() const { return nodes_.size(); }
    std::size_t Bytes() const { return nodes_.capacity() * sizeof(Node) + leads_.capacity() * sizeof(Leads); }

private:
    std::vector<Node> nodes_;
    std::vector<Leads> leads_;
};

}  // namespace LettrixGame
