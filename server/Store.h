// The one store interface, implemented for SQLite and PostgreSQL. Calls come from the store
// thread only (StoreWorker), which wraps a batch of them in one transaction. A store may send a
// transaction's writes ahead without waiting for each (PostgreSQL pipelines them), so a write
// that is refused may throw only at Commit; reads and calls that return a value throw at once.
#pragma once
#include "server/StoreRecords.h"

#include <memory>
#include <optional>
#include <string>

namespace LettrixServer {

class Store {
public:
    virtual ~Store() = default;

    // Creates or upgrades the schema; returns the version reached.
    virtual int Migrate() = 0;
    // Several nodes on one database: this store's node. From then on Load takes the running
    // tables of no live node for it, and checkpoints and ends of tables another node has claimed
    // are refused. A store of one node alone never has one.
    virtual void SetOwnerNode(int32_t node) { (void)node; }
    virtual StoreSnapshot Load(int64_t sinceDay) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // Reserves the next account number and creates the account with it.
    virtual int32_t CreateAccount(const AccountRecord& account) = 0;
    // The same, the name being account.name followed by the number; *id holds the number once
    // Commit has returned (a store that sends writes ahead learns it only then).
    virtual void CreateNumberedAccount(const AccountRecord& account, int32_t* id) {
        *id = CreateAccount(account);
        SetName(*id, account.name + std::to_string(*id));
    }
    virtual void SetName(int32_t id, const std::string& name) = 0;
    virtual void SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                                 const std::string& passwordHash) = 0;
    virtual void SetPasswordHash(int32_t id, const std::string& passwordHash) = 0;
    virtual void AddExperience(int32_t id, int32_t delta) = 0;  // never below 0
    virtual void SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) = 0;
    virtual std::optional<PictureRecord> Picture(int32_t id) = 0;
    virtual void TouchAccount(int32_t id, int64_t now) = 0;

    virtual void AddFriendship(int32_t a, int32_t b, int64_t now) = 0;
    virtual void RemoveFriendship(int32_t a, int32_t b) = 0;
    virtual void AddOffer(int32_t from, int32_t to, int64_t now) = 0;
    virtual void RemoveOffer(int32_t from, int32_t to) = 0;
    virtual void AddLike(int32_t giver, int32_t receiver, int64_t day) = 0;  // and the receiver's count

    // The first of count table numbers nobody has had; they stay reserved even if unused. Takers
    // at the same moment (other processes on one database too) never get overlapping blocks.
    virtual int32_t ReserveTableIds(int32_t count) = 0;
    virtual void SaveCheckpoint(const TableCheckpoint& table, int64_t now) = 0;
    virtual void DeleteCheckpoint(int32_t tableId) = 0;
    virtual void SaveGame(const GameRecord& game) = 0;
    // player0's row of a finished game, for rejoins and late answers; nullopt when unknown.
    virtual std::optional<GameRecord> FindGame(int32_t tableId) = 0;

    virtual void CountReport(const ReportKey& key) = 0;
    // Every counted report summed per type and subject, ordered by type, then subject.
    virtual std::vector<ReportTotal> ReportTotals() = 0;
    virtual void AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) = 0;
    // Most suggested first, then by word.
    virtual std::vector<WordSuggestionRecord> WordSuggestions() = 0;
    // Into the accepted words, which the move check takes beside the main list; its suggestions go.
    virtual void AcceptWord(const std::string& word, int64_t now) = 0;
    // Its suggestions go.
    virtual void RejectWord(const std::string& word) = 0;
    virtual std::vector<std::string> AcceptedWords() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"); throws StoreError on failure.
std::unique_ptr<Store> OpenStore(const std::string& uri, bool fullSync);

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace LettrixServer
