#include "engine/PathTrie.h"

#include "engine/Letters.h"

namespace LettrixGame {

PathTrie::PathTrie(const Trie& forward, const std::vector<LengthRange>& ranges) {
    nodes_.resize(forward.NodeCount());
    // order[k]: the forward node laid out at k. A node's children are given the next free ids
    // when the node itself is laid out, so they are consecutive and in letter order.
    std::vector<Trie::NodeId> order(forward.NodeCount());
    order[0] = Trie::rootId;
    uint32_t next = 1;
    for (uint32_t at = 0; at < next; ++at) {
        const Trie::NodeId node = order[at];
        Node& laid = nodes_[at];
        laid.mask = forward.LetterMask(node);
        laid.firstChild = next;
        laid.range = ranges[node];
        forward.ForEachChild(node, [&](int, Trie::NodeId child) { order[next++] = child; });
    }
    nodes_.resize(next);
}

PathTrie::NodeId PathTrie::WordNode(const std::u16string& word) const {
    NodeId node = rootId;
    for (const char16_t c : word) {
        if (!IsBoardLetter(c) || !Has(node, LetterIndex(c))) return noNode;
        node = Child(node, LetterIndex(c));
    }
    // A node stores a word exactly when its shortest word is as long as its path.
    return nodes_[node].range.shortest == word.size() ? node : noNode;
}

}  // namespace LettrixGame
