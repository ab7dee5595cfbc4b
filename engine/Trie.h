// A letter trie held as a node pool: node ids are indices, children are found through a letter
// mask and a block of child ids sorted by letter, so a lookup is one bit test and one popcount.
// Each node also remembers its rank among its siblings, which gives back the order in which the
// children were first inserted. A trie rebuilt in breadth-first order keeps every node's children
// at consecutive ids and needs no block of child ids at all (the direct layout).
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LettrixGame {

// How the string stored at a node relates to the letters on its path from the root.
enum class TrieKind : uint8_t {
    Forward,         // the node stores the word spelt by its path
    ReversedPrefix,  // the node stores a word prefix, spelt by its path read backwards
};

class Trie {
public:
    using NodeId = uint32_t;
    static constexpr NodeId rootId = 0;
    static constexpr NodeId noNode = 0xFFFFFFFFu;

    explicit Trie(TrieKind kind = TrieKind::Forward);

    TrieKind Kind() const { return kind_; }
    std::size_t NodeCount() const { return links_.size(); }
    // Bytes held by the pool (capacity, not just size), for the memory figures.
    std::size_t Bytes() const;
    // Changes whenever a node is added or a node starts storing a string.
    uint64_t Version() const { return version_; }

    // One trie in one state. The identity is unique in the process: every trie takes a new one
    // when it is made, copied or moved (the moved-from trie too), so a trie made later at a freed
    // one's address never matches what was derived from the freed one. Derived data keys on it.
    struct State {
        uint64_t identity = 0;
        uint64_t version = 0;
        bool operator==(const State&) const = default;
    };
    State CurrentState() const { return {identity_.value, version_}; }

    // The child for letter index 0..31, or noNode.
    NodeId Child(NodeId node, int letter) const {
        const Links& links = links_[node];
        const uint32_t bit = 1u << letter;
        if ((links.mask & bit) == 0) return noNode;
        const uint32_t at = links.firstChild + static_cast<uint32_t>(std::popcount(links.mask & (bit - 1)));
        return isDirect_ ? at : childIds_[at];
    }
    // Bit k set when the node has a child for letter k.
    uint32_t LetterMask(NodeId node) const { return links_[node].mask; }
    bool IsTerminal(NodeId node) const { return (meta_[node] & terminalBit) != 0; }

    // Follows the child for the letter, adding it first when it is missing.
    NodeId ChildOrAdd(NodeId node, int letter);
    void MarkTerminal(NodeId node);
    // Drops the slack that growing child blocks leave behind; cheap when nothing changed.
    void Compact();

    // Reversed-prefix tries: the forward-trie node at which a stored prefix ends.
    NodeId Partner(NodeId node) const { return partners_[node]; }
    void SetPartner(NodeId node, NodeId forwardNode) { partners_[node] = forwardNode; }
    const std::vector<NodeId>& Partners() const { return partners_; }
    // Set when some prefix was missing from the forward trie at the time it was linked.
    bool HasPartialPartners() const { return hasPartialPartners_; }
    void NotePartialPartner() { hasPartialPartners_ = true; }

    // Letter indices of the node's children, in the order they were first inserted.
    std::vector<int> LettersInInsertionOrder(NodeId node) const;
    // Calls visit(letter, child) for each child in letter order.
    template <typename Visit>
    void ForEachChild(NodeId node, Visit&& visit) const {
        uint32_t mask = links_[node].mask;
        uint32_t position = links_[node].firstChild;
        while (mask != 0) {
            const int letter = std::countr_zero(mask);
            visit(letter, isDirect_ ? position : childIds_[position]);
            ++position;
            mask &= mask - 1;
        }
    }

    // What the last InsertWords fed in: lets the reversed-prefix builder see that the forward
    // trie grew by exactly the text it is given.
    struct TextStamp {
        std::size_t hash = 0;
        uint64_t versionBefore = 0;
        uint64_t versionAfter = 0;
    };
    const TextStamp& LastText() const { return lastText_; }
    void NoteText(TextStamp stamp) { lastText_ = stamp; }

    // Reversed-prefix tries: the forward trie (in the state it had) whose every node's path this
    // trie holds reversed, and nothing else; isKnown is false when not known to mirror one.
    struct Mirror {
        bool isKnown = false;
        State forward;
    };
    const Mirror& Mirrors() const { return mirror_; }
    void SetMirror(Mirror mirror) { mirror_ = mirror; }

    // Replaces this reversed-prefix trie with the paths of every node of forward read backwards,
    // in breadth-first order (direct layout); siblings keep the order in which inserting the
    // prefixes word by word would have added them.
    void RebuildFromForward(const Trie& forward);

private:
    struct Links {
        uint32_t mask = 0;        // letters of the children
        uint32_t firstChild = 0;  // start of the node's block in childIds_
    };
    static constexpr uint8_t rankMask = 0x1F;     // bits 0-4: rank among siblings
    static constexpr uint8_t terminalBit = 0x20;  // the node stores a word or prefix
    static constexpr uint8_t exactBit = 0x40;     // the block holds exactly its children, no slack
    static constexpr int blockClasses = 6;        // capacities 1, 2, 4 ... 32

    // A number no other trie of the process has had or will have; see State.
    struct Identity {
        Identity() : value(Next()) {}
        Identity(const Identity&) : Identity() {}
        Identity(Identity&& other) noexcept : Identity() { other.value = Next(); }
        Identity& operator=(const Identity&) {
            value = Next();
            return *this;
        }
        Identity& operator=(Identity&& other) noexcept {
            value = Next();
            other.value = Next();
            return *this;
        }
        static uint64_t Next();
        uint64_t value;
    };

    NodeId AddNode(uint32_t rank);
    // Gives a direct-layout trie its block of child ids back, so that it can grow again.
    void MakeIndirect();
    uint32_t AllocateBlock(uint32_t capacity);
    void ReleaseBlock(uint32_t start, uint32_t size);

    TrieKind kind_;
    std::vector<Links> links_;
    std::vector<uint8_t> meta_;
    std::vector<NodeId> childIds_;
    std::vector<NodeId> partners_;  // empty for forward tries
    std::array<std::vector<uint32_t>, blockClasses> freeBlocks_;
    bool hasPartialPartners_ = false;
    bool isDirect_ = false;
    TextStamp lastText_;
    Mirror mirror_;
    Identity identity_;
    uint64_t version_ = 0;
    uint64_t compactedVersion_ = 0;
};

}  // namespace LettrixGame
