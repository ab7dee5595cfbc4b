// What the move search derives from the tries once they are built. The path search needs only
// the forward trie, laid out with the length range of the words below every node (which lets it
// skip a branch that cannot change the chosen move). The walk back from the new cell, kept for
// tries the path search cannot stand in for, also needs the ranges of the reversed-prefix trie and
// the link from each stored prefix to the forward node where the word continues.
#pragma once
#include "engine/PathTrie.h"
#include "engine/Trie.h"

#include <array>
#include <cstdint>
#include <vector>

namespace LettrixGame {

class SearchIndex {
public:
    SearchIndex() = default;
    // Whether the walk back's data is derived even where the path search serves (for checking
    // one search against the other).
    enum class Derive { AsNeeded, WalkBackToo };
    SearchIndex(const Trie& forward, const Trie& inverted, Derive derive = Derive::AsNeeded);
    // For the forward trie alone: the walk back has nothing to walk, so UsesPaths() must hold.
    explicit SearchIndex(const Trie& forward);

    // True when built from exactly these tries in their present state.
    bool IsCurrentFor(const Trie& forward, const Trie& inverted) const;

    // Lengths of the words the forward search can find from this node.
    LengthRange ForwardRange(Trie::NodeId node) const { return forwardRanges_[node]; }
    // Lengths of the words the search can find once it has walked back to this node.
    LengthRange InvertedRange(Trie::NodeId node) const { return invertedRanges_[node]; }
    // Letters on the path to a forward node: the length of the word it stores.
    uint8_t ForwardDepth(Trie::NodeId node) const { return forwardDepths_[node]; }
    // The forward node for the prefix stored at an inverted node.
    Trie::NodeId Link(Trie::NodeId invertedNode) const {
        return ownLinks_.empty() ? inverted_->Partner(invertedNode) : ownLinks_[invertedNode];
    }

    // True when every link is the forward node of the whole prefix, whose depth is then the
    // inverted node's.
    bool HasExactLinks() const { return hasExactLinks_; }

    // The letters that stand next to the letter in some word: before it, or after it where it
    // begins the word.
    uint32_t NeighbourLetters(int letter) const { return neighbourLetters_[static_cast<std::size_t>(letter)]; }

    // The forward trie laid out for the path search.
    const PathTrie& Paths() const { return paths_; }
    // True when the path search gives the walk back's moves: the path trie holds the forward
    // trie, and the reversed-prefix trie (if any) holds exactly its prefixes. The walk back's
    // data (ranges, depths, links) is derived only when this is false.
    bool UsesPaths() const { return usesPaths_; }
    // True when the walk back's data is there.
    bool HasWalkBack() const { return hasWalkBack_; }

    std::size_t Bytes() const;

private:
    void Relink(const Trie& forward, const Trie& inverted);
    // The forward depths and ranges, for the walk back.
    void IndexForward(const Trie& forward);

    // Keyed on the tries' states, not their addresses: a trie made where a freed one lived may
    // reach the same version with other words.
    Trie::State forwardState_;
    Trie::State invertedState_;
    const Trie* inverted_ = nullptr;  // read by Link only while the index is current for it
    bool hasExactLinks_ = true;
    PathTrie paths_;
    bool usesPaths_ = false;
    bool hasWalkBack_ = false;
    std::array<uint32_t, 32> neighbourLetters_{};
    std::vector<uint8_t> forwardDepths_;
    std::vector<LengthRange> forwardRanges_;
    std::vector<LengthRange> invertedRanges_;
    std::vector<Trie::NodeId> ownLinks_;  // filled only when some link had to be recomputed
};

}  // namespace LettrixGame
