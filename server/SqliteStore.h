// The store on one SQLite file: WAL, foreign keys, prepared statements only.
#pragma once
#include "server/Store.h"

#include <map>
#include <string>

// Implements Store over a single SQLite connection, which the store thread uses inside the Begin
// and Commit pairs that StoreWorker makes. SQL goes through Prepare, whose compiled statements are
// kept in a cache beside the connection. SetOwnerNode and CreateNumberedAccount stay at the base
// class's versions. The sqlite3 types are only declared, so includers don't need SQLite's header.
struct sqlite3;
struct sqlite3_stmt;

namespace LettrixServer {

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, bool fullSync);
    ~SqliteStore() override;
    // A copy would hold the same raw connection and statement pointers as its source.
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int Migrate() override;
    StoreSnapshot Load(int64_t sinceDay) override;
    void Begin() override;
    void Commit() override;
    // StoreWorker also calls this when Begin itself threw, so a transaction need not be open; it
    // catches and logs what this throws.
    void Rollback() override;
    // The inherited CreateNumberedAccount passes the returned number straight to SetName: name
    // "Guest" and number 7 give "Guest7".
    int32_t CreateAccount(const AccountRecord& account) override;
    void SetName(int32_t id, const std::string& name) override;
    void SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                         const std::string& passwordHash) override;
    void SetPasswordHash(int32_t id, const std::string& passwordHash) override;
    void AddExperience(int32_t id, int32_t delta) override;
    void SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) override;
    std::optional<PictureRecord> Picture(int32_t id) override;
    void TouchAccount(int32_t id, int64_t now) override;
    void AddFriendship(int32_t a, int32_t b, int64_t now) override;
    void RemoveFriendship(int32_t a, int32_t b) override;
    void AddOffer(int32_t from, int32_t to, int64_t now) override;
    void RemoveOffer(int32_t from, int32_t to) override;
    void AddLike(int32_t giver, int32_t receiver, int64_t day) override;
    int32_t ReserveTableIds(int32_t count) override;
    void SaveCheckpoint(const TableCheckpoint& table, int64_t now) override;
    void DeleteCheckpoint(int32_t tableId) override;
    void SaveGame(const GameRecord& game) override;
    std::optional<GameRecord> FindGame(int32_t tableId) override;
    void CountReport(const ReportKey& key) override;
    std::vector<ReportTotal> ReportTotals() override;
    void AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) override;
    std::vector<WordSuggestionRecord> WordSuggestions() override;
    void AcceptWord(const std::string& word, int64_t now) override;
    void RejectWord(const std::string& word) override;
    std::vector<std::string> AcceptedWords() override;

private:
    class Statement;
    Statement Prepare(const char* sql);
    void Execute(const char* sql);
    int SchemaVersion();

    sqlite3* db_ = nullptr;
    // A buffer refilled with other SQL would keep its address and so find the statement of the
    // earlier text.
    std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the SQL text's address: literals only
};

}  // namespace LettrixServer
