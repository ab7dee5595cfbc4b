// The store thread's loop and its group commit.
#include "server/StoreWorker.h"

#include "server/ServerLog.h"

#include <ctime>

namespace LettrixServer {
namespace {

constexpr auto checkpointTick = std::chrono::milliseconds(10);

void RollBack(Store& store) {
    try {
        store.Rollback();
    } catch (const std::exception& error) {
        LogError("store: rollback failed: {}", error.what());
    }
}

}  // namespace

StoreWorker::StoreWorker(std::unique_ptr<Store> store) : store_(std::move(store)), thread_([this] { Loop(); }) {}

StoreWorker::~StoreWorker() {
    {
        const std::lock_guard hold(lock_);
        isStopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreWorker::Submit(Work work, Done done) {
    {
        const std::lock_guard hold(lock_);
        queue_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
}

void StoreWorker::Checkpoint(TableCheckpoint table) {
    bool isFirstOfTick = false;
    {
        const std::lock_guard hold(lock_);
        isFirstOfTick = checkpoints_.empty();
        const int32_t id = table.id;
        checkpoints_.insert_or_assign(id, std::move(table));
    }
    // Later checkpoints of the same tick need no wake-up: the store thread is already waiting for the tick.
    if (isFirstOfTick) wake_.notify_one();
}

void StoreWorker::ForgetCheckpoint(int32_t tableId) {
    const std::lock_guard hold(lock_);
    checkpoints_.erase(tableId);
}

asio::awaitable<bool> StoreWorker::Run(Work work) {
    // Not a coroutine itself: the operation starts when awaited and completes on the awaiting
    // coroutine's executor.
    return asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(
        [this](auto handler, Work job) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            Submit(std::move(job), [shared](bool committed) {
                const auto home = asio::get_associated_executor(*shared);
                asio::post(home, [shared, committed]() mutable { (*shared)(committed); });
            });
        },
        asio::use_awaitable, std::move(work));
}

void StoreWorker::Flush() {
    std::unique_lock hold(lock_);
    idle_.wait(hold, [this] { return queue_.empty() && checkpoints_.empty() && !isBusy_; });
}

uint64_t StoreWorker::CommitCount() const {
    const std::lock_guard hold(lock_);
    return commits_;
}

void StoreWorker::Loop() {
    std::unique_lock hold(lock_);
    for (;;) {
        const bool hasJobs = !queue_.empty();
        const bool checkpointsDue =
            !checkpoints_.empty() &&
            (isStopping_ || std::chrono::steady_clock::now() - lastCheckpoint_ >= checkpointTick);
        if (!hasJobs && !checkpointsDue) {
            if (isStopping_ && checkpoints_.empty()) break;
            idle_.notify_all();
            if (checkpoints_.empty()) {
                wake_.wait(hold);
            } else {
                wake_.wait_until(hold, lastCheckpoint_ + checkpointTick);
            }
            continue;
        }
        std::deque<Job> jobs;
        jobs.swap(queue_);
        std::map<int32_t, TableCheckpoint> checkpoints;
        if (checkpointsDue || hasJobs) {
            checkpoints.swap(checkpoints_);
            lastCheckpoint_ = std::chrono::steady_clock::now();
        }
        isBusy_ = true;
        hold.unlock();
        RunBatch(jobs, checkpoints);
        hold.lock();
        isBusy_ = false;
        ++commits_;
    }
    idle_.notify_all();
}

void StoreWorker::RunBatch(std::deque<Job>& jobs, std::map<int32_t, TableCheckpoint>& checkpoints) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    bool committed = false;
    try {
        store_->Begin();
        for (const auto& [id, table] : checkpoints) store_->SaveCheckpoint(table, now);
        for (Job& job : jobs) job.work(*store_);
        store_->Commit();
        committed = true;
    } catch (const std::exception& error) {
        LogError("store: batch of {} failed, retrying one by one: {}", jobs.size(), error.what());
        RollBack(*store_);
    }
    if (committed) {
        for (Job& job : jobs) {
            if (job.done) job.done(true);
        }
        return;
    }
    // One faulty piece of work must not take the others down with it.
    try {
        store_->Begin();
        for (const auto& [id, table] : checkpoints) store_->SaveCheckpoint(table, now);
        store_->Commit();
    } catch (const std::exception& error) {
        LogError("store: checkpoints lost: {}", error.what());
        RollBack(*store_);
    }
    for (Job& job : jobs) {
        bool ok = false;
        try {
            store_->Begin();
            job.work(*store_);
            store_->Commit();
            ok = true;
        } catch (const std::exception& error) {
            LogError("store: work failed: {}", error.what());
            RollBack(*store_);
        }
        if (job.done) job.done(ok);
    }
}

}  // namespace LettrixServer
