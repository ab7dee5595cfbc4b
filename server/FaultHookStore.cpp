// Every call passes through; only the commit looks at the fault file first.
#include "server/FaultHookStore.h"

#include "server/ForwardingStore.h"

namespace LettrixServer {
namespace {

// Throws a StoreError from Commit while the fault file exists, and leaves the other calls to the
// base class, which hands them to the inner store.
class FaultHookStore final : public ForwardingStore {
public:
    FaultHookStore(std::unique_ptr<Store> inner, std::filesystem::path faultFile)
        : ForwardingStore(std::move(inner)), faultFile_(std::move(faultFile)) {}

    void Commit() override {
        std::error_code ignored;
        // Looked up on each commit, so removing the file mends the store; a failed lookup counts
        // as no file. The throw comes before the inner commit, which leaves the transaction for
        // Rollback to end.
        if (std::filesystem::exists(faultFile_, ignored))
            throw StoreError("database or disk is full (fault file present)");
        ForwardingStore::Commit();
    }

private:
    std::filesystem::path faultFile_;
};

}  // namespace

std::unique_ptr<Store> WithFaultHook(std::unique_ptr<Store> store, std::filesystem::path faultFile) {
    if (faultFile.empty()) return store;
    return std::make_unique<FaultHookStore>(std::move(store), std::move(faultFile));
}

}  // namespace LettrixServer
