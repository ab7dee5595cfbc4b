#include "engine/PathTrie.h"

#include "engine/Letters.h"

#include <algorithm>

namespace LettrixGame {

PathTrie::PathTrie(const Trie& forward, const std::vector<LengthRange>& ranges) {
    if (forward.NodeCount() > childMask || (!ranges.empty() && ranges[0].longest >= lengthMask)) return;
    nodes_.resize(forward.NodeCount());
    // Each node's children get consecutive ids, in letter order, when the node itself is laid
    // out; the nodes are laid out depth first, so a small subtree lies in a few cache lines.
    struct Visit {
        Trie::NodeId node;
        uint32_t at;
    };
    std::vector<Visit> stack{{Trie::rootId, 0}};
    uint32_t next = 1;
    std::vector<Visit> children;
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        Node& laid = nodes_[visit.at];
        laid.mask = forward.LetterMask(visit.node);
        const LengthRange range = ranges[visit.node];
        laid.packed = next | static_cast<uint32_t>(std::min<int>(range.shortest, lengthMask)) << 20 |
                      static_cast<uint32_t>(range.longest) << 26;
        children.clear();
        forward.ForEachChild(visit.node, [&](int, Trie::NodeId child) { children.push_back({child, next++}); });
        stack.insert(stack.end(), children.rbegin(), children.rend());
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
    return nodes_[node].Range().shortest == word.size() ? node : noNode;
}

}  // namespace LettrixGame
