// A store that passes every call to another one: the base of the stores that add one thing to
// some calls (a fault hook on the commit, the announcements of a node) and leave the rest.
#pragma once
#include "server/Store.h"

#include <memory>

namespace LettrixServer {

// Owns another store and hands each call to it unchanged, returning its result and letting its
// exceptions through. A derived class overrides the calls it wants to change and reaches the inner
// store through this class's versions, so wrappers can be stacked. Nothing is cached, reordered or
// retried, so the inner store's rules on transactions and call order hold for the wrapper too. A
// method added to Store needs a forwarder here, or wrapped stores won't pass it on.
class ForwardingStore : public Store {
public:
    // The inner store must not be null, as the forwarders use it without a check. The wrapper
    // takes ownership and destroys it along with itself.
    explicit ForwardingStore(std::unique_ptr<Store> inner) : inner_(std::move(inner)) {}

    int Migrate() override { return inner_->Migrate(); }
    void SetOwnerNode(int32_t node) override { inner_->SetOwnerNode(node); }
    StoreSnapshot Load(int64_t sinceDay) override { return inner_->Load(sinceDay); }
    // Begin, Commit and Rollback go to the same inner store as the writes between them. A derived
    // class that stops a Commit therefore leaves the inner transaction open until a Rollback gets
    // through.
    void Begin() override { inner_->Begin(); }
    void Commit() override { inner_->Commit(); }
    void Rollback() override { inner_->Rollback(); }
    int32_t CreateAccount(const AccountRecord& account) override { return inner_->CreateAccount(account); }
    // The pointer is handed on as it is, so whatever the inner store writes through it lands
    // straight in the caller's variable.
    void CreateNumberedAccount(const AccountRecord& account, int32_t* id) override {
        inner_->CreateNumberedAccount(account, id);
    }
    void SetName(int32_t id, const std::string& name) override { inner_->SetName(id, name); }
    void SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                         const std::string& passwordHash) override {
        inner_->SetEmailAccount(id, name, email, passwordHash);
    }
    void SetPasswordHash(int32_t id, const std::string& passwordHash) override {
        inner_->SetPasswordHash(id, passwordHash);
    }
    void AddExperience(int32_t id, int32_t delta) override { inner_->AddExperience(id, delta); }
    void SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) override {
        inner_->SetAvatar(id, jpeg, version, status);
    }
    std::optional<PictureRecord> Picture(int32_t id) override { return inner_->Picture(id); }
    void TouchAccount(int32_t id, int64_t now) override { inner_->TouchAccount(id, now); }
    void AddFriendship(int32_t a, int32_t b, int64_t now) override { inner_->AddFriendship(a, b, now); }
    void RemoveFriendship(int32_t a, int32_t b) override { inner_->RemoveFriendship(a, b); }
    void AddOffer(int32_t from, int32_t to, int64_t now) override { inner_->AddOffer(from, to, now); }
    void RemoveOffer(int32_t from, int32_t to) override { inner_->RemoveOffer(from, to); }
    void AddLike(int32_t giver, int32_t receiver, int64_t day) override { inner_->AddLike(giver, receiver, day); }
    int32_t ReserveTableIds(int32_t count) override { return inner_->ReserveTableIds(count); }
    void SaveCheckpoint(const TableCheckpoint& table, int64_t now) override { inner_->SaveCheckpoint(table, now); }
    void DeleteCheckpoint(int32_t tableId) override { inner_->DeleteCheckpoint(tableId); }
    void SaveGame(const GameRecord& game) override { inner_->SaveGame(game); }
    std::optional<GameRecord> FindGame(int32_t tableId) override { return inner_->FindGame(tableId); }
    void CountReport(const ReportKey& key) override { inner_->CountReport(key); }
    std::vector<ReportTotal> ReportTotals() override { return inner_->ReportTotals(); }
    void AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) override {
        inner_->AddWordSuggestion(word, accountId, now);
    }
    std::vector<WordSuggestionRecord> WordSuggestions() override { return inner_->WordSuggestions(); }
    void AcceptWord(const std::string& word, int64_t now) override { inner_->AcceptWord(word, now); }
    void RejectWord(const std::string& word) override { inner_->RejectWord(word); }
    std::vector<std::string> AcceptedWords() override { return inner_->AcceptedWords(); }

private:
    // Private, so derived classes go through the forwarders: FaultHookStore ends its Commit with
    // ForwardingStore::Commit(), since a plain Commit() there would call itself.
    std::unique_ptr<Store> inner_;
};

}  // namespace LettrixServer
