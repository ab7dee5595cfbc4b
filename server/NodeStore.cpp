// Announcements are gathered through the transaction and pushed only after its commit: a
// rolled-back change is never announced, and a node that hears one reads the committed state.
#include "server/NodeStore.h"

#include <string>
#include <vector>

namespace LettrixServer {
namespace {

std::string Fields(const char* kind, std::initializer_list<int64_t> values) {
    std::string body = kind;
    for (const int64_t value : values) body += " " + std::to_string(value);
    return body;
}

class NodeStore final : public Store {
public:
    NodeStore(std::unique_ptr<Store> inner, std::shared_ptr<BusOutbox> outbox)
        : inner_(std::move(inner)), outbox_(std::move(outbox)) {}

    int Migrate() override { return inner_->Migrate(); }
    void SetOwnerNode(int32_t node) override { inner_->SetOwnerNode(node); }
    StoreSnapshot Load(int64_t sinceDay) override { return inner_->Load(sinceDay); }
    void Begin() override {
        announced_.clear();
        inner_->Begin();
    }
    void Commit() override {
        inner_->Commit();
        for (std::string& body : announced_) outbox_->Push(0, std::move(body));
        announced_.clear();
    }
    void Rollback() override {
        announced_.clear();
        inner_->Rollback();
    }
    int32_t CreateAccount(const AccountRecord& account) override { return inner_->CreateAccount(account); }
    void CreateNumberedAccount(const AccountRecord& account, int32_t* id) override {
        inner_->CreateNumberedAccount(account, id);
    }
    void SetName(int32_t id, const std::string& name) override {
        inner_->SetName(id, name);
        Announce(Fields("A", {id}));
    }
    void SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                         const std::string& passwordHash) override {
        inner_->SetEmailAccount(id, name, email, passwordHash);
        Announce(Fields("A", {id}));
    }
    void SetPasswordHash(int32_t id, const std::string& passwordHash) override {
        inner_->SetPasswordHash(id, passwordHash);
        Announce(Fields("A", {id}));
    }
    void AddExperience(int32_t id, int32_t delta) override {
        inner_->AddExperience(id, delta);
        Announce(Fields("A", {id}));
    }
    void SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) override {
        inner_->SetAvatar(id, jpeg, version, status);
        Announce(Fields("A", {id}));
    }
    std::optional<PictureRecord> Picture(int32_t id) override { return inner_->Picture(id); }
    void TouchAccount(int32_t id, int64_t now) override { inner_->TouchAccount(id, now); }
    void AddFriendship(int32_t a, int32_t b, int64_t now) override {
        inner_->AddFriendship(a, b, now);
        Announce(Fields("F+", {a, b}));
    }
    void RemoveFriendship(int32_t a, int32_t b) override {
        inner_->RemoveFriendship(a, b);
        Announce(Fields("F-", {a, b}));
    }
    void AddOffer(int32_t from, int32_t to, int64_t now) override {
        inner_->AddOffer(from, to, now);
        Announce(Fields("O+", {from, to}));
    }
    void RemoveOffer(int32_t from, int32_t to) override {
        inner_->RemoveOffer(from, to);
        Announce(Fields("O-", {from, to}));
    }
    void AddLike(int32_t giver, int32_t receiver, int64_t day) override {
        inner_->AddLike(giver, receiver, day);
        Announce(Fields("L", {giver, receiver, day}));
        Announce(Fields("A", {receiver}));
    }
    int32_t ReserveTableIds(int32_t count) override { return inner_->ReserveTableIds(count); }
    void SaveCheckpoint(const TableCheckpoint& table, int64_t now) override { inner_->SaveCheckpoint(table, now); }
    void DeleteCheckpoint(int32_t tableId) override { inner_->DeleteCheckpoint(tableId); }
    void SaveGame(const GameRecord& game) override { inner_->SaveGame(game); }
    std::optional<GameRecord> FindGame(int32_t tableId) override { return inner_->FindGame(tableId); }
    void CountReport(const ReportKey& key) override { inner_->CountReport(key); }
    void AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) override {
        inner_->AddWordSuggestion(word, accountId, now);
    }

private:
    void Announce(std::string body) { announced_.push_back(std::move(body)); }

    std::unique_ptr<Store> inner_;
    std::shared_ptr<BusOutbox> outbox_;
    std::vector<std::string> announced_;  // this transaction's
};

}  // namespace

std::unique_ptr<Store> WithBusAnnouncements(std::unique_ptr<Store> store, std::shared_ptr<BusOutbox> outbox) {
    return std::make_unique<NodeStore>(std::move(store), std::move(outbox));
}

}  // namespace LettrixServer
