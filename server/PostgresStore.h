// The store on PostgreSQL through libpq: the same interface and schema as SQLite, every value a
// bound parameter. Every statement is prepared once per connection. A transaction is one
// pipeline: its writes are sent without waiting and their results read at Commit, so a batch of
// the store thread costs one round trip (and one more for each read inside it).
#pragma once
#include "server/Store.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace LettrixServer {

class PostgresStore final : public Store {
public:
    explicit PostgresStore(const std::string& uri);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    int Migrate() override;
    void SetOwnerNode(int32_t node) override { ownerNode_ = node; }
    StoreSnapshot Load(int64_t sinceDay) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    int32_t CreateAccount(const AccountRecord& account) override;
    void CreateNumberedAccount(const AccountRecord& account, int32_t* id) override;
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

    // One parameter: text, or bytes sent in binary form (bytea).
    struct Param {
        std::string value;
        bool isNull = false;
        bool isBinary = false;
    };
    class Result;
    // The prepared statements, by number.
    enum class Sql : int;

private:
    using OnResult = std::function<void(Result&)>;
    struct Pending {
        OnResult onResult;  // null: only its success matters
    };

    // Sends the statement; in a transaction it is pipelined and onResult runs when its result
    // is read (at the latest at Commit), outside one it runs at once.
    void Send(Sql sql, const std::vector<Param>& params, OnResult onResult = nullptr);
    // Sends the statement and returns its result at once (one round trip in a pipeline).
    Result Query(Sql sql, const std::vector<Param>& params);
    // Reads the results of everything sent so far in the pipeline; throws at the first failure.
    void ReadPending();
    void DrainPending();  // the same once they are on their way (after a flush or the sync)
    bool ReadSync();
    void SendControl(const char* command);
    std::optional<StoreError> EndPipeline();
    void LeavePipeline();
    void Reconnect();
    void Prepare();
    int MigrateLocked();
    Result Run(const char* sql, const std::vector<Param>& params = {});
    void Execute(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    pg_conn* db_ = nullptr;
    bool isPrepared_ = false;
    bool isInPipeline_ = false;
    std::deque<Pending> pending_;  // sent, result not yet read
    std::string failure_;          // the first statement that failed in this pipeline
    int32_t ownerNode_ = 0;        // several nodes: this one
};

}  // namespace LettrixServer
