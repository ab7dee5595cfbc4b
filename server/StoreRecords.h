// What the store keeps, as plain values: accounts, friendships, offers, likes, pictures, table
// checkpoints and finished games. Text here is UTF-8; the game works in UTF-16.
#pragma once
#include "server/Credentials.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LettrixServer {

struct AccountRecord {
    int32_t id = 0;
    std::string name;
    std::optional<std::string> email;         // normalised
    std::optional<std::string> passwordHash;  // argon2id string
    TokenHash tokenHash{};
    int32_t exp = 0;
    int32_t likes = 0;
    int32_t avatarStatus = 0;  // 0, 2 or 3
    std::string lang;
    int64_t createdAt = 0;
    int64_t lastSeenAt = 0;
};

struct FriendPair {
    int32_t a = 0, b = 0;  // a < b
};

struct OfferPair {
    int32_t from = 0, to = 0;
};

struct LikeRecord {
    int32_t giver = 0, receiver = 0;
    int64_t day = 0;  // UTC days since 1970-01-01
};

struct PictureRecord {
    int32_t accountId = 0;
    std::vector<uint8_t> jpeg;
    int64_t version = 0;
};

struct TableCheckpoint {
    int32_t id = 0;
    int32_t gameType = 1;
    int32_t player0 = 0, player1 = 0;
    std::vector<uint8_t> state;  // GameTable's own encoding
};

struct GameRecord {
    int32_t id = 0;
    int32_t gameType = 1;
    int32_t player0 = 0, player1 = 0;
    int32_t score0 = 0, score1 = 0;
    int32_t result0 = 0;  // player0's result as PACKET_END_GAME says it: 1 won, 0 lost, -1 draw
    std::string reason;   // "score", "surrender", "skips", "timeouts", "abandoned"
    std::string startWord;
    std::string turns;
    int64_t startedAt = 0, endedAt = 0;
};

// The players' suggestions of one word, waiting for the operator.
struct WordSuggestionRecord {
    std::string word;
    int32_t accounts = 0;  // how many accounts suggested it
    int64_t firstAt = 0;   // Unix seconds of the first suggestion
    bool operator==(const WordSuggestionRecord&) const = default;
};

struct ReportKey {
    int64_t day = 0;
    std::string platform, language, bundle, type, subject;
};

// The promo reports of one type towards one subject (campaign id or target bundle), all days,
// platforms, languages and senders together.
struct ReportTotal {
    std::string type, subject;
    int64_t count = 0;
};

// Everything the game keeps in memory, read once at start.
struct StoreSnapshot {
    std::vector<AccountRecord> accounts;
    std::vector<FriendPair> friendships;
    std::vector<OfferPair> offers;
    std::vector<LikeRecord> likes;  // the recent days only
    std::vector<TableCheckpoint> tables;
    int32_t nextTableId = 1;
};

}  // namespace LettrixServer
