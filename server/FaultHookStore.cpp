// Every call passes through; only the commit looks at the fault file first.
#include "server/FaultHookStore.h"

#include "server/ForwardingStore.h"

namespace LettrixServer {
namespace {

class FaultHookStore final : public ForwardingStore {
public:
    FaultHookStore(std::unique_ptr<Store> inner, std::filesystem::path faultFile)
        : ForwardingStore(std::move(inner)), faultFile_(std::move(faultFile)) {}

    void Commit() override {
        std::error_code ignored;
        if (std::filesystem::exists(faultFile_, ignored))
            throw StoreError("database or disk is full (fault file present)");
        ForwardingStore::Commit();
    }
    std::vector<WordSuggestionRecord> WordSuggestions() override { return inner_->WordSuggestions(); }
    void AcceptWord(const std::string& word, int64_t now) override { inner_->AcceptWord(word, now); }
    void RejectWord(const std::string& word) override { inner_->RejectWord(word); }
    std::vector<std::string> AcceptedWords() override { return inner_->AcceptedWords(); }

private:
    std::filesystem::path faultFile_;
};

}  // namespace

std::unique_ptr<Store> WithFaultHook(std::unique_ptr<Store> store, std::filesystem::path faultFile) {
    if (faultFile.empty()) return store;
    return std::make_unique<FaultHookStore>(std::move(store), std::move(faultFile));
}

}  // namespace LettrixServer
