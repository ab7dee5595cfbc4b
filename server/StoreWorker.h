// The store thread: runs store work in arrival order, grouping whatever has queued up into one
// transaction (group commit), and reports each piece of work only after its commit. Table
// checkpoints are coalesced per table and written at most once per tick; a table whose
// checkpoint could not be written stays due until one is.
#pragma once
#include "server/ServerMetrics.h"
#include "server/Store.h"

#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace LettrixServer {

class StoreWorker {
public:
    using Work = std::function<void(Store&)>;
    using Done = std::function<void(bool committed)>;

    // metrics, when given, gets the queue depth and each transaction's time and result.
    explicit StoreWorker(std::unique_ptr<Store> store, StoreMetrics* metrics = nullptr);
    ~StoreWorker();  // finishes the queued work, then joins
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // done runs on the store thread after the commit (or the failure) of work.
    void Submit(Work work, Done done);
    // The latest state of a running table; written with the next tick, replacing an unwritten
    // older one. Each checkpoint holds every move so far, so one that fails is simply tried
    // again (at most every retry pause) until it, or a later one of the table, is written.
    void Checkpoint(TableCheckpoint table);
    // The same, reporting on the store thread whether a checkpoint holding this state was
    // committed. A reported checkpoint that failed is not tried again: its caller decides
    // what the table's state is.
    void Checkpoint(TableCheckpoint table, Done done);
    // Drops an unwritten checkpoint of the table (its game ended); a waiting caller hears false.
    void ForgetCheckpoint(int32_t tableId);

    // Awaits the commit of work from a coroutine; resumes on the caller's executor. False when
    // the work failed (it was rolled back and logged).
    asio::awaitable<bool> Run(Work work);
    // Awaits the commit of the table's checkpoint; false when it could not be written.
    asio::awaitable<bool> SaveCheckpoint(TableCheckpoint table);

    // Waits until everything submitted so far is committed (shutdown, tests); checkpoints that
    // keep failing are tried once more and then left.
    void Flush();

    uint64_t CommitCount() const;
    bool AreCheckpointsFailing() const;

private:
    struct Job {
        Work work;
        Done done;
    };
    struct PendingCheckpoint {
        TableCheckpoint table;
        std::vector<Done> waiters;
    };
    using Checkpoints = std::map<int32_t, PendingCheckpoint>;
    void Loop();
    // Returns whether the checkpoints were written; error says why not.
    bool RunBatch(std::deque<Job>& jobs, const Checkpoints& checkpoints, std::string& error);
    // After a batch, under the lock: failed checkpoints that nobody waits for are due again.
    void KeepFailedCheckpoints(Checkpoints& failed, const std::string& error);
    // Under the lock: what waits for the store thread, for the metrics.
    void NoteQueue();

    std::unique_ptr<Store> store_;
    StoreMetrics* metrics_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    Checkpoints checkpoints_;
    std::set<int32_t> forgottenInBatch_;  // tables that ended while their checkpoint was being written
    bool isStopping_ = false;
    bool isBusy_ = false;
    bool areCheckpointsFailing_ = false;
    uint64_t commits_ = 0;
    std::chrono::steady_clock::time_point lastCheckpoint_{};
    std::thread thread_;
};

}  // namespace LettrixServer
