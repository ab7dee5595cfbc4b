#include "engine/PathTrie.h"

#include "engine/Letters.h"

#include <algorithm>

namespace LettrixGame {
namespace {

constexpr int breadthFirstLevels = 3;

}  // namespace


PathTrie::PathTrie(const Trie& forward, const std::vector<LengthRange>& ranges) {
    if (forward.NodeCount() > childMask || (!ranges.empty() && ranges[0].longest >= lengthMask)) return;
    nodes_.resize(forward.NodeCount());
    // Each node's children get consecutive ids, in letter order, when the node itself is laid
    // out. The first levels, which every search reads, are laid out breadth first and so lie
    // together; below them each subtree is laid out depth first, in a few cache lines.
    struct Visit {
        Trie::NodeId node;
        uint32_t at;
        int depth;
    };
    uint32_t next = 1;
    const auto layOut = [&](const Visit& visit, auto&& add) {
        Node& laid = nodes_[visit.at];
        laid.mask = forward.LetterMask(visit.node);
        const LengthRange range = ranges[visit.node];
        laid.packed = next | static_cast<uint32_t>(std::min<int>(range.shortest, lengthMask)) << 20 |
                      static_cast<uint32_t>(range.longest) << 26;
        forward.ForEachChild(visit.node, [&](int, Trie::NodeId child) { add(Visit{child, next++, visit.depth + 1}); });
    };
    std::vector<Visit> level{{Trie::rootId, 0, 0}};
    std::vector<Visit> deeper;
    for (std::size_t at = 0; at < level.size(); ++at) {
        const Visit visit = level[at];  // a copy: laying out its children grows the vector
        if (visit.depth == breadthFirstLevels) {
            deeper.push_back(visit);
            continue;
        }
        layOut(visit, [&](const Visit& child) { level.push_back(child); });
    }
    std::vector<Visit> stack;
    std::vector<Visit> children;
    for (const Visit& top : deeper) {
        stack.push_back(top);
        while (!stack.empty()) {
            const Visit visit = stack.back();
            stack.pop_back();
            children.clear();
            layOut(visit, [&](const Visit& child) { children.push_back(child); });
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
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
