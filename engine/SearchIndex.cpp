// Node ids grow with insertion, so a parent's id is always below its children's: one ascending
// pass gives depths and one descending pass gathers each subtree's length range.
#include "engine/SearchIndex.h"

#include <algorithm>
#include <utility>

namespace LettrixGame {
namespace {

// The empty range {255, 0} changes nothing: merged with {4, 7} it gives {4, 7}. That lets the
// passes below start from a default LengthRange.
LengthRange Merge(LengthRange a, LengthRange b) {
    return {std::min(a.shortest, b.shortest), std::max(a.longest, b.longest)};
}

}  // namespace

// Keeps the address of inverted, not a copy, so that trie has to outlive any call of Link that
// goes through it.
SearchIndex::SearchIndex(const Trie& forward, const Trie& inverted, Derive derive)
    : forwardState_(forward.CurrentState()),
      invertedState_(inverted.CurrentState()),
      inverted_(&inverted),
      paths_(forward) {
    hasExactLinks_ = !inverted.HasPartialPartners();
    // The state noted by the inverted trie must equal the forward trie's present one; a forward
    // trie changed since then no longer counts as mirrored, and the walk back is derived.
    const bool isMirror = inverted.Mirrors().isKnown && inverted.Mirrors().forward == forward.CurrentState();
    usesPaths_ = paths_.Usable() && isMirror && hasExactLinks_;
    hasWalkBack_ = !usesPaths_ || derive == Derive::WalkBackToo;
    if (!hasWalkBack_) return;

    IndexForward(forward);
    // The inverted trie spells prefixes backwards, so below a letter there come the letters that
    // precede it. For a word abc, b gets a and c gets b from the inverted trie, while a gets b
    // from the forward one.
    for (int letter = 0; letter < static_cast<int>(neighbourLetters_.size()); ++letter) {
        const Trie::NodeId before = inverted.Child(Trie::rootId, letter);
        const Trie::NodeId after = forward.Child(Trie::rootId, letter);
        neighbourLetters_[static_cast<std::size_t>(letter)] =
            (before != Trie::noNode ? inverted.LetterMask(before) : 0) |
            (after != Trie::noNode ? forward.LetterMask(after) : 0);
    }
    // Must run before the range pass, which reads the links through Link.
    if (!hasExactLinks_) Relink(forward, inverted);
    const std::size_t invertedCount = inverted.NodeCount();
    invertedRanges_.assign(invertedCount, LengthRange{});
    // The test looks at node before lowering it, so the unsigned id ends the loop at 0 without
    // wrapping inside the body.
    for (Trie::NodeId node = static_cast<Trie::NodeId>(invertedCount); node-- > 0;) {
        LengthRange range;
        // A stored prefix brings the lengths of whole words below its forward node, not its own
        // length; longer prefixes join through the children.
        if (inverted.IsTerminal(node) && Link(node) != Trie::noNode) range = forwardRanges_[Link(node)];
        inverted.ForEachChild(node, [&](int, Trie::NodeId child) { range = Merge(range, invertedRanges_[child]); });
        invertedRanges_[node] = range;
    }
}

// Leaves hasWalkBack_ false and inverted_ null, so Link and the range and depth getters must not
// be called on such an index.
SearchIndex::SearchIndex(const Trie& forward)
    : forwardState_(forward.CurrentState()), paths_(forward), usesPaths_(paths_.Usable()) {}

void SearchIndex::IndexForward(const Trie& forward) {
    const std::size_t forwardCount = forward.NodeCount();
    forwardDepths_.assign(forwardCount, 0);
    for (Trie::NodeId node = 0; node < forwardCount; ++node) {
        const uint8_t depth = forwardDepths_[node];
        forward.ForEachChild(node, [&](int, Trie::NodeId child) {
            // Stays at 255 instead of wrapping to 0, which would make a very long word look short.
            forwardDepths_[child] = depth == 255 ? depth : static_cast<uint8_t>(depth + 1);
        });
    }
    forwardRanges_.assign(forwardCount, LengthRange{});
    for (Trie::NodeId node = static_cast<Trie::NodeId>(forwardCount); node-- > 0;) {
        LengthRange range;
        // A word ending at depth 5 with longer ones below, up to 8 letters, gives {5, 8}.
        if (forward.IsTerminal(node)) range = {forwardDepths_[node], forwardDepths_[node]};
        forward.ForEachChild(node, [&](int, Trie::NodeId child) { range = Merge(range, forwardRanges_[child]); });
        forwardRanges_[node] = range;
    }
}

bool SearchIndex::IsCurrentFor(const Trie& forward, const Trie& inverted) const {
    return forwardState_ == forward.CurrentState() && invertedState_ == inverted.CurrentState();
}

std::size_t SearchIndex::Bytes() const {
    return forwardDepths_.capacity() + (forwardRanges_.capacity() + invertedRanges_.capacity()) * sizeof(LengthRange) +
           ownLinks_.capacity() * sizeof(Trie::NodeId) + paths_.Bytes();
}

// Some prefix was linked while the forward trie lacked it, and the forward trie may have grown
// since: walk every stored prefix again, stopping at the first missing letter.
void SearchIndex::Relink(const Trie& forward, const Trie& inverted) {
    struct Visit {
        Trie::NodeId node;
        std::size_t depth;
        int letter;  // the letter that led to the node
    };
    ownLinks_.assign(inverted.NodeCount(), Trie::noNode);
    std::vector<int> path;  // letters from the inverted root: the prefix read backwards
    std::vector<Visit> stack{{Trie::rootId, 0, -1}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        // Cuts off what is left of the branch walked before. After a node at depth 4, popping one
        // at depth 2 keeps two letters, and the next line replaces the second.
        path.resize(visit.depth);
        if (visit.depth > 0) path[visit.depth - 1] = visit.letter;
        if (inverted.IsTerminal(visit.node)) {
            Trie::NodeId forwardNode = Trie::rootId;
            // Read from the end, the path gives the prefix in its normal order.
            for (std::size_t k = path.size(); k-- > 0;) {
                const Trie::NodeId child = forward.Child(forwardNode, path[k]);
                // The link then stays at the deepest node reached, or the root if even the first
                // letter is missing, so its depth can be less than the inverted node's.
                if (child == Trie::noNode) break;
                forwardNode = child;
            }
            ownLinks_[visit.node] = forwardNode;
        }
        inverted.ForEachChild(visit.node, [&](int letter, Trie::NodeId child) {
            stack.push_back({child, visit.depth + 1, letter});
        });
    }
}

}  // namespace LettrixGame
