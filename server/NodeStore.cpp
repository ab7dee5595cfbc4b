// Announcements are gathered through the transaction and pushed only after its commit: a
// rolled-back change is never announced, and a node that hears one reads the committed state.
#include "server/NodeStore.h"

#include "server/ForwardingStore.h"

#include <string>
#include <vector>

namespace LettrixServer {
namespace {

// Builds a message body from the kind and its numbers, parted by spaces: "F+" with 3 and 8 gives
// "F+ 3 8".
std::string Fields(const char* kind, std::initializer_list<int64_t> values) {
    std::string body = kind;
    for (const int64_t value : values) body += " " + std::to_string(value);
    return body;
}

// Wraps another store and notes what changed. Each overridden change calls the inner store first,
// so a change that throws adds no announcement, and the list keeps the order in which the changes
// were made.
class NodeStore final : public ForwardingStore {
public:
    NodeStore(std::unique_ptr<Store> inner, std::shared_ptr<BusOutbox> outbox)
        : ForwardingStore(std::move(inner)), outbox_(std::move(outbox)) {}

    void Begin() override {
        announced_.clear();
        ForwardingStore::Begin();
    }
    void Commit() override {
        // If the inner commit throws, the loop is not reached and nothing is sent; the list then
        // waits for Rollback or the next Begin to clear it.
        ForwardingStore::Commit();
        for (std::string& body : announced_) outbox_->Push(0, std::move(body));
        // The bodies were moved from, but their emptied strings are still in the list and would be
        // pushed again by a later commit.
        announced_.clear();
    }
    void Rollback() override {
        // Cleared before the inner call, so the announcements are gone even if the rollback itself
        // throws.
        announced_.clear();
        ForwardingStore::Rollback();
    }
    void SetName(int32_t id, const std::string& name) override {
        ForwardingStore::SetName(id, name);
        AccountChanged(id);
    }
    void SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                         const std::string& passwordHash) override {
        ForwardingStore::SetEmailAccount(id, name, email, passwordHash);
        AccountChanged(id);
    }
    void SetPasswordHash(int32_t id, const std::string& passwordHash) override {
        ForwardingStore::SetPasswordHash(id, passwordHash);
        AccountChanged(id);
    }
    void AddExperience(int32_t id, int32_t delta) override {
        ForwardingStore::AddExperience(id, delta);
        AccountChanged(id);
    }
    void SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) override {
        ForwardingStore::SetAvatar(id, jpeg, version, status);
        AccountChanged(id);
    }
    void AddFriendship(int32_t a, int32_t b, int64_t now) override {
        ForwardingStore::AddFriendship(a, b, now);
        announced_.push_back(Fields("F+", {a, b}));
    }
    void RemoveFriendship(int32_t a, int32_t b) override {
        ForwardingStore::RemoveFriendship(a, b);
        announced_.push_back(Fields("F-", {a, b}));
    }
    void AddOffer(int32_t from, int32_t to, int64_t now) override {
        ForwardingStore::AddOffer(from, to, now);
        announced_.push_back(Fields("O+", {from, to}));
    }
    void RemoveOffer(int32_t from, int32_t to) override {
        ForwardingStore::RemoveOffer(from, to);
        announced_.push_back(Fields("O-", {from, to}));
    }
    void AddLike(int32_t giver, int32_t receiver, int64_t day) override {
        ForwardingStore::AddLike(giver, receiver, day);
        // Two messages come of one like: giver 3, receiver 8 and day 100 give "L 3 8 100" and then
        // "A 8". The giver gets no "A" message.
        announced_.push_back(Fields("L", {giver, receiver, day}));
        AccountChanged(receiver);
    }

private:
    // Carries the account number only, never the new values, so a password hash or e-mail address
    // does not travel over the bus. Two changes to one account in a transaction give two equal
    // messages; they are not merged.
    void AccountChanged(int32_t id) { announced_.push_back(Fields("A", {id})); }

    std::shared_ptr<BusOutbox> outbox_;
    std::vector<std::string> announced_;  // this transaction's
};

}  // namespace

// The returned store owns the one passed in, and shares the outbox with its other holders.
std::unique_ptr<Store> WithBusAnnouncements(std::unique_ptr<Store> store, std::shared_ptr<BusOutbox> outbox) {
    return std::make_unique<NodeStore>(std::move(store), std::move(outbox));
}

}  // namespace LettrixServer
