// The one process-wide record that every part of the app shares (the current user, the game,
// the online session, one-shot flags and turn queues), and the word engine's operations on it.
#pragma once
#include "engine/Grid.h"
#include "engine/Picture.h"
#include "engine/Scoring.h"
#include "engine/SocialRecords.h"
#include "engine/Trie.h"
#include "engine/Turn.h"
#include "engine/VisitMarks.h"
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

// The values of the record's state fields, named. Plain constants of the fields' own types: they
// compare with the fields, serve as switch labels and arrive from the wire as they are.
namespace GameMode {
inline constexpr int32_t Online = 0;
inline constexpr int32_t AgainstComputer = 1;
inline constexpr int32_t TwoOnOneDevice = 2;
}  // namespace GameMode

namespace GameType {
inline constexpr int32_t WithBonuses = 1;  // "5x5 с бонусами"
inline constexpr int32_t WithoutBonuses = 2;
}  // namespace GameType

// The computer's strength, weakest first.
namespace Difficulty {
inline constexpr int32_t Infant = 0;  // "Младенец"
inline constexpr int32_t Schoolboy = 1;
inline constexpr int32_t Student = 2;
inline constexpr int32_t Master = 3;
inline constexpr int32_t levelCount = 4;  // the strengths that pick words by length alone
// Offline games only: the highest score, the bonus of the new letter's cell counted.
inline constexpr int32_t Grandmaster = 4;
inline constexpr int32_t offlineLevelCount = 5;
}  // namespace Difficulty

// Seconds per move; the offline settings offer Unlimited, TwoMinutes and FiveMinutes.
namespace TurnTime {
inline constexpr float Unlimited = 0.0f;
inline constexpr float TwoMinutes = 120.0f;
inline constexpr float FiveMinutes = 300.0f;
inline constexpr float Online = 116.0f;  // what an online game always allows
}  // namespace TurnTime

namespace CellColor {
inline constexpr int32_t None = 0;
inline constexpr int32_t MayPlace = 1;   // an empty cell where the mover may put a letter
inline constexpr int32_t InWord = 2;     // selected into the word being traced (or shown)
inline constexpr int32_t NewLetter = 3;  // the cell of this move's new letter, or chosen for it
}  // namespace CellColor

// The direction in which the traced word enters a cell from the one before it.
namespace CellArrow {
inline constexpr int32_t None = -1;
inline constexpr int32_t FromBelow = 0;  // the previous cell's y is smaller
inline constexpr int32_t FromLeft = 1;   // the previous cell's x is smaller
inline constexpr int32_t FromAbove = 2;
inline constexpr int32_t FromRight = 3;
inline constexpr int32_t count = 4;
}  // namespace CellArrow

namespace GameOverStatus {
inline constexpr int32_t PlayerMovesFirst = -3;    // an online table just described by the server
inline constexpr int32_t OpponentMovesFirst = -2;  // the same, the opponent to move first
inline constexpr int32_t InProgress = -2;          // what the game screen stores when it opens
inline constexpr int32_t Draw = -1;
inline constexpr int32_t Lost = 0;  // the local (or, on one device, the left) player lost
inline constexpr int32_t Won = 1;
constexpr bool IsOver(int32_t status) {
    return status >= Draw && status <= Won;
}
}  // namespace GameOverStatus

namespace TableID {
inline constexpr int32_t None = 0;
inline constexpr int32_t Deleted = -1;  // the server deleted the table
}  // namespace TableID

// The server's verdict on the app's version.
namespace VersionInfo {
inline constexpr int32_t Unknown = 0;
inline constexpr int32_t Accepted = 1;
inline constexpr int32_t UpdateRequired = -1;
}  // namespace VersionInfo

// serverTimeCorrect holding no value.
inline constexpr int64_t noServerTimeCorrect = INT64_MIN;

// The record's values with their defaults, written here once: Reset assigns a fresh one. In the
// record's declaration order; the tries and the lock are the record's own members.
struct LettrixValues {
    // Text members are absent (nullopt) until set; grids are absent until a game creates them.
    std::optional<std::u16string> userName;
    int32_t userID = 0;
    std::optional<std::u16string> passwordHash;
    int32_t userExp = 0;
    int32_t tableID = TableID::None;  // > 0 a new online table is ready
    std::optional<std::u16string> opponentName;
    int32_t scores = 0;
    int32_t opponentScores = 0;
    bool isPlayerTurn = false;
    bool isLoggedIn = false;
    std::optional<std::u16string> dict;
    int32_t gameMode = GameMode::AgainstComputer;
    int32_t gameType = GameType::WithBonuses;
    float turnTime = TurnTime::Unlimited;  // seconds per move
    int32_t difficulty = Difficulty::Infant;
    int32_t fieldSize = 5;
    std::optional<Grid<char16_t>> field;     // ' ' = empty, else а..я
    std::optional<Grid<int32_t>> count;      // VisitMark
    std::optional<Grid<int32_t>> colors;     // CellColor
    std::optional<Grid<int32_t>> arrows;     // CellArrow
    std::optional<Grid<int32_t>> bonuses;    // BonusKind
    std::array<std::u16string, 1000> words;  // words[0] the start word, then every accepted word
    int32_t lastWord = -1;
    int32_t gameOverStatus = GameOverStatus::Lost;  // the default; a game screen opens at InProgress
    int32_t win = 0;
    int32_t defeat = 0;
    bool isWaitingForTable = false;
    int32_t opponentID = 0;  // negative: a computer opponent run by the server
    bool opponentIsFriend = false;
    std::optional<PlayInvite> playInvite;
    TurnQueue opponentTurn;
    bool isWaitingForAnswer = false;
    TurnQueue myTurn;
    int64_t serverTimeCorrect = 0;  // milliseconds; noServerTimeCorrect when none
    std::optional<LocalDateTime> gameStart;
    std::optional<LocalDateTime> realTurnStart;
    std::u16string uploadURL = u"http://127.0.0.1:8284";  // picture server, no trailing slash
    int32_t playerLikes = 0;
    std::optional<std::u16string> playerRank;
    int32_t friendsCount = 0;
    int32_t opponentLikes = 0;
    int32_t opponentExp = 0;
    std::optional<std::u16string> opponentRank;
    std::shared_ptr<const Picture> userAvatar;      // null = absent
    std::shared_ptr<const Picture> opponentAvatar;  // null = absent
    std::optional<FriendInvite> friendInvite;
    std::optional<std::vector<FriendInfo>> friendsInfo;
    bool userHasLike = false;
    bool isOpponentOnline = false;
    bool isServerBot = false;
    std::optional<std::u16string> regName;
    std::optional<std::u16string> regMail;
    std::optional<std::u16string> regPass;  // held only while the form is in use
    std::optional<std::u16string> regConfPass;
    bool inCorrectProfile = false;
    bool newUserInfo = false;
    bool noRepeatGame = false;
    int32_t opponentAvatarStatus = AvatarStatus::None;
    int32_t playerAvatarStatus = AvatarStatus::None;
    bool newGameInfo = false;
    bool regFail = false;
    bool pingIsDone = false;
    bool noWord = false;
    int32_t versionInfo = VersionInfo::Unknown;
    bool opponentHasFriendInvite = false;
    bool connectFromOtherDevice = false;
    bool hasInvites = false;
    int32_t port = 7284;
    int32_t i = 0;  // move search: the empty cell being tried
    int32_t j = 0;
    std::optional<Turn> maxTurn;  // move search: the best move so far

    bool operator==(const LettrixValues&) const = default;
};

class Lettrix {
    static inline LettrixValues values;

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

    // The members are names for the fields of one LettrixValues, so that Reset restores them all
    // at once; each compiles to a plain access of the field. A new member goes there too.
    static const LettrixValues& Values() { return values; }
    static inline auto& userName = values.userName;
    static inline auto& userID = values.userID;
    static inline auto& passwordHash = values.passwordHash;
    static inline auto& userExp = values.userExp;
    static inline auto& tableID = values.tableID;
    static inline auto& opponentName = values.opponentName;
    static inline auto& scores = values.scores;
    static inline auto& opponentScores = values.opponentScores;
    static inline auto& isPlayerTurn = values.isPlayerTurn;
    static inline auto& isLoggedIn = values.isLoggedIn;
    static inline auto& dict = values.dict;
    static inline auto& gameMode = values.gameMode;
    static inline auto& gameType = values.gameType;
    static inline auto& turnTime = values.turnTime;
    static inline auto& difficulty = values.difficulty;
    static inline auto& fieldSize = values.fieldSize;
    static inline auto& field = values.field;
    static inline auto& count = values.count;
    static inline auto& colors = values.colors;
    static inline auto& arrows = values.arrows;
    static inline auto& bonuses = values.bonuses;
    static inline auto& words = values.words;
    static inline auto& lastWord = values.lastWord;
    static inline auto& gameOverStatus = values.gameOverStatus;
    static inline auto& win = values.win;
    static inline auto& defeat = values.defeat;
    static inline auto& isWaitingForTable = values.isWaitingForTable;
    static inline auto& opponentID = values.opponentID;
    static inline auto& opponentIsFriend = values.opponentIsFriend;
    static inline auto& playInvite = values.playInvite;
    static inline auto& opponentTurn = values.opponentTurn;
    static inline auto& isWaitingForAnswer = values.isWaitingForAnswer;
    static inline auto& myTurn = values.myTurn;
    static inline auto& serverTimeCorrect = values.serverTimeCorrect;
    static inline auto& gameStart = values.gameStart;
    static inline auto& realTurnStart = values.realTurnStart;
    static inline auto& uploadURL = values.uploadURL;
    static inline auto& playerLikes = values.playerLikes;
    static inline auto& playerRank = values.playerRank;
    static inline auto& friendsCount = values.friendsCount;
    static inline auto& opponentLikes = values.opponentLikes;
    static inline auto& opponentExp = values.opponentExp;
    static inline auto& opponentRank = values.opponentRank;
    static inline auto& userAvatar = values.userAvatar;
    static inline auto& opponentAvatar = values.opponentAvatar;
    static inline auto& friendInvite = values.friendInvite;
    static inline auto& friendsInfo = values.friendsInfo;
    static inline auto& userHasLike = values.userHasLike;
    static inline auto& isOpponentOnline = values.isOpponentOnline;
    static inline auto& isServerBot = values.isServerBot;
    static inline auto& regName = values.regName;
    static inline auto& regMail = values.regMail;
    static inline auto& regPass = values.regPass;
    static inline auto& regConfPass = values.regConfPass;
    static inline auto& inCorrectProfile = values.inCorrectProfile;
    static inline auto& newUserInfo = values.newUserInfo;
    static inline auto& noRepeatGame = values.noRepeatGame;
    static inline auto& opponentAvatarStatus = values.opponentAvatarStatus;
    static inline auto& playerAvatarStatus = values.playerAvatarStatus;
    static inline auto& newGameInfo = values.newGameInfo;
    static inline auto& regFail = values.regFail;
    static inline auto& pingIsDone = values.pingIsDone;
    static inline auto& noWord = values.noWord;
    static inline auto& versionInfo = values.versionInfo;
    static inline auto& opponentHasFriendInvite = values.opponentHasFriendInvite;
    static inline auto& connectFromOtherDevice = values.connectFromOtherDevice;
    static inline auto& hasInvites = values.hasInvites;
    static inline auto& port = values.port;
    static inline Tree root{TrieKind::Forward};
    static inline Tree invRoot{TrieKind::ReversedPrefix};
    static inline auto& i = values.i;
    static inline auto& j = values.j;
    static inline auto& maxTurn = values.maxTurn;

    // Guards only the hand-over of decoded server messages from the receive worker to the main
    // thread. The main thread is the only writer of the record; screens read it with no lock.
    static inline std::mutex lock;

    // Puts every member back to its default: a fresh LettrixValues, and new empty tries.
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
    // At Difficulty::Grandmaster the highest-scoring move, with the bonuses grid when it has the
    // board's shape.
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
