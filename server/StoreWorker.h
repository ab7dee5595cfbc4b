// The store thread: runs store work in arrival order, grouping whatever has queued up into one
// transaction (group commit), and reports each piece of work only after its commit. Table
// checkpoints are coalesced per table and written at most once per tick.
#pragma once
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
#include <thread>

namespace LettrixServer {

class StoreWorker {
public:
    using Work = std::function<void(Store&)>;
    using Done = std::function<void(bool committed)>;

    explicit StoreWorker(std::unique_ptr<Store> store);
    ~StoreWorker();  // finishes the queued work, then joins
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // done runs on the store thread after the commit (or the failure) of work.
    void Submit(Work work, Done done);
    // The latest state of a running table; written with the next tick, replacing an unwritten older one.
    void Checkpoint(TableCheckpoint table);
    // Drops an unwritten checkpoint of the table (its game ended in the same tick).
    void ForgetCheckpoint(int32_t tableId);

    // Awaits the commit of work from a coroutine; resumes on the caller's executor. False when
    // the work failed (it was rolled back and logged).
    asio::awaitable<bool> Run(Work work);

    // Waits until everything submitted so far is committed (shutdown, tests).
    void Flush();

    uint64_t CommitCount() const;

private:
    struct Job {
        Work work;
        Done done;
    };
    void Loop();
    void RunBatch(std::deque<Job>& jobs, std::map<int32_t, TableCheckpoint>& checkpoints);

    std::unique_ptr<Store> store_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::map<int32_t, TableCheckpoint> checkpoints_;
    bool isStopping_ = false;
    bool isBusy_ = false;
    uint64_t commits_ = 0;
    std::chrono::steady_clock::time_point lastCheckpoint_{};
    std::thread thread_;
};

}  // namespace LettrixServer
