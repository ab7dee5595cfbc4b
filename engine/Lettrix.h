// The one process-wide record that every part of the app shares (the current user, the game,
// the online session, one-shot flags and turn queues), and the word engine's operations on it.
#pragma once
#include "engine/Grid.h"
#include "engine/Picture.h"
#include "engine/SocialRecords.h"
#include "engine/Trie.h"
#include "engine/Turn.h"
#include "engine/WordRules.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LettrixGame {

using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;
using TurnQueue = std::array<std::optional<Turn>, 25>;

class Lettrix {
public:
    Lettrix() = delete;  // a record, never an object

    // A node of one of the two dictionary tries. The nodes live in a shared pool; a Tree is a
    // handle to one of them. A default Tree is the root of a new, empty forward trie.
    class Tree {
    public:
        Tree() : Tree(TrieKind::Forward) {}
        explicit Tree(TrieKind kind);

        // The letters of the children in insertion order; nullopt while the node has none.
        std::optional<std::u16string> str() const;
        // The word (forward trie) or prefix (reversed-prefix trie) that ends here, if any.
        std::optional<std::u16string> wrd() const;
        // The child for the letter str()[k].
        Tree next(std::size_t k) const;

        bool IsRoot() const { return node_ == Trie::rootId; }
        const Trie& Pool() const { return *pool_; }
        Trie& Pool() { return *pool_; }
        Trie::NodeId Node() const { return node_; }

    private:
        Tree(std::shared_ptr<Trie> pool, Trie::NodeId node, std::u16string path);

        std::shared_ptr<Trie> pool_;
        Trie::NodeId node_ = Trie::rootId;
        std::u16string path_;  // the letters from the root to this node
    };

    // Text members are absent (nullopt) until set; grids are absent until a game creates them.
    static inline std::optional<std::u16string> userName;
    static inline int32_t userID = 0;
    static inline std::optional<std::u16string> passwordHash;
    static inline int32_t userExp = 0;
    static inline int32_t tableID = 0;  // > 0 a new online table is ready, -1 the server deleted it
    static inline std::optional<std::u16string> opponentName;
    static inline int32_t scores = 0;
    static inline int32_t opponentScores = 0;
    static inline bool isPlayerTurn = false;
    static inline bool isLoggedIn = false;
    static inline std::optional<std::u16string> dict;
    static inline int32_t gameMode = 1;    // 0 online, 1 against the computer, 2 two people on one device
    static inline int32_t gameType = 1;    // 1 board with bonus cells, 2 without
    static inline float turnTime = 0.0f;   // seconds per move; 0 = unlimited
    static inline int32_t difficulty = 0;  // computer strength 0..3
    static inline int32_t fieldSize = 5;
    static inline std::optional<Grid<char16_t>> field;  // ' ' = empty, else а..я
    static inline std::optional<Grid<int32_t>> count;   // visit marks: 1 free, <= 0 on the path
    static inline std::optional<Grid<int32_t>> colors;  // 0 none, 1 may place, 2 in the word, 3 new letter
    static inline std::optional<Grid<int32_t>>
        arrows;  // -1 none, 0 from below, 1 from the left, 2 from above, 3 from the right
    static inline std::optional<Grid<int32_t>> bonuses;    // -1 none, 0..6 bonus kind
    static inline std::array<std::u16string, 1000> words;  // words[0] the start word, then every accepted word
    static inline int32_t lastWord = -1;
    static inline int32_t gameOverStatus = 0;  // -3/-2 online start, -2 in progress, -1 draw, 0 lost, 1 won
    static inline int32_t win = 0;
    static inline int32_t defeat = 0;
    static inline bool isWaitingForTable = false;
    static inline int32_t opponentID = 0;  // negative: a computer opponent run by the server
    static inline bool opponentIsFriend = false;
    static inline std::optional<PlayInvite> playInvite;
    static inline TurnQueue opponentTurn;
    static inline bool isWaitingForAnswer = false;
    static inline TurnQueue myTurn;
    static inline int64_t serverTimeCorrect = 0;  // milliseconds; the no-value mark is INT64_MIN
    static inline std::optional<LocalDateTime> gameStart;
    static inline std::optional<LocalDateTime> realTurnStart;
    static inline std::u16string uploadURL = u"http://127.0.0.1:8284";  // picture server, no trailing slash
    static inline int32_t playerLikes = 0;
    static inline std::optional<std::u16string> playerRank;
    static inline int32_t friendsCount = 0;
    static inline int32_t opponentLikes = 0;
    static inline int32_t opponentExp = 0;
    static inline std::optional<std::u16string> opponentRank;
    static inline std::shared_ptr<const Picture> userAvatar;      // null = absent
    static inline std::shared_ptr<const Picture> opponentAvatar;  // null = absent
    static inline std::optional<FriendInvite> friendInvite;
    static inline std::optional<std::vector<FriendInfo>> friendsInfo;
    static inline bool userHasLike = false;
    static inline bool isOpponentOnline = false;
    static inline bool isServerBot = false;
    static inline std::optional<std::u16string> regName;
    static inline std::optional<std::u16string> regMail;
    static inline std::optional<std::u16string> regPass;  // held only while the form is in use
    static inline std::optional<std::u16string> regConfPass;
    static inline bool inCorrectProfile = false;
    static inline bool newUserInfo = false;
    static inline bool noRepeatGame = false;
    static inline int32_t opponentAvatarStatus = 0;
    static inline int32_t playerAvatarStatus = 0;
    static inline bool newGameInfo = false;
    static inline bool regFail = false;
    static inline bool pingIsDone = false;
    static inline bool noWord = false;
    static inline int32_t versionInfo = 0;
    static inline bool opponentHasFriendInvite = false;
    static inline bool connectFromOtherDevice = false;
    static inline bool hasInvites = false;
    static inline int32_t port = 7284;
    static inline Tree root{TrieKind::Forward};
    static inline Tree invRoot{TrieKind::ReversedPrefix};
    static inline int32_t i = 0;  // move search: the empty cell being tried
    static inline int32_t j = 0;
    static inline std::optional<Turn> maxTurn;  // move search: the best move so far

    // The receive worker holds it for all effects of one message; the main thread for every
    // read-and-clear of a one-shot flag and every take from a turn queue.
    static inline std::mutex lock;

    // Puts every member back to its default (the tries become empty).
    static void Reset();

    // Dictionary tries, fed from dict. Lines with a character outside а-я are skipped.
    static int32_t GetLetterPosition(char16_t c, const std::optional<std::u16string>& str);
    static void BuildTree();
    static void BuildInvertedTree();

    // Word checks, the start word, the computer's move and ranks.
    static std::u16string GetRank(int32_t exp);
    // Uses a process-wide random source; the overload takes the uniform integer source to use.
    static std::optional<std::u16string> AddStartWord(int32_t length);
    static std::optional<std::u16string> AddStartWord(int32_t length, const UniformInt& uniform);
    static int32_t CheckPlayerTurn(const std::u16string& str);
    static std::optional<Turn> GetTurn();
    // The move search step by step on the record itself: the reference that GetTurn's fast search
    // must agree with. Find updates maxTurn; CheckNextLetter continues Find into a neighbour.
    static void Find(const Tree& tree, int32_t x, int32_t y, int32_t f);
    static void CheckNextLetter(const Tree& tree, int32_t x, int32_t y, int32_t f);
    static int32_t IsAvialable(int32_t x, int32_t y);  // sic: the operation's fixed name
    static void FillCountArray(int32_t z);

    // The used words of the current game, words[0..lastWord].
    static std::span<const std::u16string> UsedWords();
};

}  // namespace LettrixGame
