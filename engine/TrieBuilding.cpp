// The builders walk the text once and skip the letters that a line shares with the line before
// it, which that line has already inserted (the lists are mostly sorted, so most letters are).
#include "engine/TrieBuilding.h"

#include "engine/Letters.h"
#include "engine/WordListText.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace LettrixGame {

namespace {

std::size_t TextHash(std::u16string_view text) {
    return std::hash<std::u16string_view>{}(text);
}

}  // namespace

void InsertWords(Trie& forward, std::u16string_view text) {
    const uint64_t versionBefore = forward.Version();
    std::vector<Trie::NodeId> path{Trie::rootId};  // the previous line's nodes, root first
    std::u16string_view previous;
    ForEachLine(text, [&](std::u16string_view line) {
        if (!IsBoardWord(line)) return;
        std::size_t shared = 0;
        while (shared < line.size() && shared < previous.size() && line[shared] == previous[shared]) ++shared;
        path.resize(shared + 1);
        for (std::size_t k = shared; k < line.size(); ++k)
            path.push_back(forward.ChildOrAdd(path.back(), LetterIndex(line[k])));
        forward.MarkTerminal(path.back());
        previous = line;
    });
    forward.Compact();
    forward.NoteText({TextHash(text), versionBefore, forward.Version()});
}

void InsertReversedPrefixes(Trie& inverted, const Trie& forward, std::u16string_view text) {
    // When the forward trie holds exactly what this trie mirrors plus this very text, the result
    // is every forward node reversed: rebuilding from the forward trie is far cheaper than
    // inserting each prefix.
    const Trie::TextStamp& last = forward.LastText();
    const Trie::Mirror& mirror = inverted.Mirrors();
    const bool isFresh = inverted.NodeCount() == 1 && last.versionBefore == Trie().Version();
    const Trie::State now = forward.CurrentState();
    const bool mirrorsBefore = mirror.isKnown && mirror.forward == Trie::State{now.identity, last.versionBefore};
    const bool mirrorsNow = mirror.isKnown && mirror.forward == now;
    if (forward.Version() == last.versionAfter && (isFresh || mirrorsBefore || mirrorsNow) &&
        last.hash == TextHash(text)) {
        if (!mirrorsNow) inverted.RebuildFromForward(forward);
        return;
    }
    inverted.SetMirror({});

    // For the previous line, valid up to the letters it shares with the current one:
    // forwardAt[k] is the forward node of its first k letters, or the deepest existing one when
    // isComplete[k] is false (a walk that stops at the first missing letter ends there).
    std::vector<Trie::NodeId> forwardAt{Trie::rootId};
    std::vector<bool> isComplete{true};
    std::u16string_view previous;
    ForEachLine(text, [&](std::u16string_view line) {
        if (!IsBoardWord(line) || line.empty()) return;
        std::size_t shared = 0;
        while (shared < line.size() && shared < previous.size() && line[shared] == previous[shared]) ++shared;
        if (forwardAt.size() <= line.size()) {
            forwardAt.resize(line.size() + 1);
            isComplete.resize(line.size() + 1);
        }
        for (std::size_t length = shared + 1; length <= line.size(); ++length) {
            Trie::NodeId node = Trie::rootId;
            for (std::size_t k = length; k-- > 0;) node = inverted.ChildOrAdd(node, LetterIndex(line[k]));
            inverted.MarkTerminal(node);

            const Trie::NodeId parent = forwardAt[length - 1];
            const Trie::NodeId child =
                isComplete[length - 1] ? forward.Child(parent, LetterIndex(line[length - 1])) : Trie::noNode;
            isComplete[length] = child != Trie::noNode;
            forwardAt[length] = isComplete[length] ? child : parent;
            if (!isComplete[length]) inverted.NotePartialPartner();
            inverted.SetPartner(node, forwardAt[length]);
        }
        previous = line;
    });
    inverted.Compact();
}

}  // namespace LettrixGame
