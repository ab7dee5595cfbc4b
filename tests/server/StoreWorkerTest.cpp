// The store thread's checkpoints when commits fail, as on a full disk: what is reported, what
// stays due, what is written once the store works again. A real SQLite file under a fault file.
#include "server/FaultHookStore.h"
#include "server/SqliteStore.h"
#include "server/StoreWorker.h"
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace LettrixServer {
namespace {

using namespace std::chrono_literals;

struct StoreWorkerTest : ::testing::Test {
    std::string DbPath() const { return (dir_.Path() / "lettrix.db").string(); }
    std::filesystem::path FaultFile() const { return dir_.Path() / "disk-is-full"; }
    std::unique_ptr<StoreWorker> Worker() {
        auto store = std::make_unique<SqliteStore>(DbPath(), false);
        store->Migrate();
        return std::make_unique<StoreWorker>(WithFaultHook(std::move(store), FaultFile()));
    }
    // The state of each checkpointed table in the file, by table number.
    std::map<int32_t, std::vector<uint8_t>> Written() const {
        SqliteStore store(DbPath(), false);
        std::map<int32_t, std::vector<uint8_t>> tables;
        for (const TableCheckpoint& table : store.Load(0).tables) tables[table.id] = table.state;
        return tables;
    }
    // Whether the reported checkpoint was written, as its caller hears it.
    static bool Reported(StoreWorker& worker, TableCheckpoint table) {
        std::promise<bool> written;
        worker.Checkpoint(std::move(table), [&](bool ok) { written.set_value(ok); });
        return written.get_future().get();
    }
    TempDir dir_;
};

TEST_F(StoreWorkerTest, AReportedCheckpointThatFailsIsReportedSoAndNotWrittenLater) {
    auto worker = Worker();
    EXPECT_TRUE(Reported(*worker, {1, 2, 10, 11, {1}}));
    std::ofstream(FaultFile()) << "full";
    EXPECT_FALSE(Reported(*worker, {1, 2, 10, 11, {1, 2}}));
    EXPECT_TRUE(worker->AreCheckpointsFailing());
    std::filesystem::remove(FaultFile());
    std::this_thread::sleep_for(300ms);  // several retry pauses: nothing of the refused state comes back
    worker->Flush();
    EXPECT_EQ(Written().at(1), (std::vector<uint8_t>{1}));
    EXPECT_TRUE(Reported(*worker, {1, 2, 10, 11, {1, 3}}));
    EXPECT_FALSE(worker->AreCheckpointsFailing());
    EXPECT_EQ(Written().at(1), (std::vector<uint8_t>{1, 3}));
}

TEST_F(StoreWorkerTest, UnreportedCheckpointsStayDueUntilTheStoreWorksAndEndedTablesAreNotBroughtBack) {
    auto worker = Worker();
    std::ofstream(FaultFile()) << "full";
    worker->Checkpoint({1, 2, 10, 11, {1}});
    worker->Checkpoint({2, 2, 12, 13, {2}});
    worker->Flush();  // returns though the checkpoints keep failing
    EXPECT_TRUE(worker->AreCheckpointsFailing());
    EXPECT_TRUE(Written().empty());
    worker->Checkpoint({1, 2, 10, 11, {1, 1}});  // a later state replaces the one still due
    worker->ForgetCheckpoint(2);                 // table 2 ended meanwhile
    std::filesystem::remove(FaultFile());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (worker->AreCheckpointsFailing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    worker->Flush();
    EXPECT_EQ(Written(), (std::map<int32_t, std::vector<uint8_t>>{{1, {1, 1}}}));
}

TEST_F(StoreWorkerTest, StatesOfOneTableQueuedInOneTickAreWrittenOnceAndEveryWaiterHearsOfIt) {
    auto worker = Worker();
    std::promise<bool> first, second;
    // Queued together they mostly fall into one tick, where the later replaces the earlier and
    // takes over its waiter; either way both hear true and the later state is what stands.
    worker->Checkpoint({1, 2, 10, 11, {1}}, [&](bool ok) { first.set_value(ok); });
    worker->Checkpoint({2, 2, 12, 13, {2}});
    worker->Checkpoint({1, 2, 10, 11, {1, 2}}, [&](bool ok) { second.set_value(ok); });
    EXPECT_TRUE(first.get_future().get());
    EXPECT_TRUE(second.get_future().get());
    worker->Flush();
    EXPECT_EQ(Written(), (std::map<int32_t, std::vector<uint8_t>>{{1, {1, 2}}, {2, {2}}}));
}

TEST_F(StoreWorkerTest, WorkThatFailsWithTheCheckpointsIsReportedAsFailed) {
    auto worker = Worker();
    std::ofstream(FaultFile()) << "full";
    worker->Checkpoint({1, 2, 10, 11, {1}});
    std::promise<bool> committed;
    worker->Submit([](Store& s) { s.ReserveTableIds(10); }, [&](bool ok) { committed.set_value(ok); });
    EXPECT_FALSE(committed.get_future().get());
}

}  // namespace
}  // namespace LettrixServer
