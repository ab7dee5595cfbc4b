// The store thread's loop and its group commit.
#include "server/StoreWorker.h"

#include "server/ServerLog.h"
#include "server/ThreadTraits.h"

#include <ctime>

namespace LettrixServer {
namespace {

constexpr auto checkpointTick = std::chrono::milliseconds(10);
// While checkpoint writes fail (a full disk), the due tables are tried again this often.
constexpr auto checkpointRetryPause = std::chrono::milliseconds(100);

void RollBack(Store& store) {
    try {
        store.Rollback();
    } catch (const std::exception& error) {
        LogError("store: rollback failed: {}", error.what());
    }
}

template <typename Result>
auto Completion(Result result) {
    // Not a coroutine itself: the operation starts when awaited and completes on the awaiting
    // coroutine's executor.
    return asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(
        [](auto handler, Result start) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            start([shared](bool committed) {
                const auto home = asio::get_associated_executor(*shared);
                asio::post(home, [shared, committed]() mutable { (*shared)(committed); });
            });
        },
        asio::use_awaitable, std::move(result));
}

}  // namespace

StoreWorker::StoreWorker(std::unique_ptr<Store> store, StoreMetrics* metrics)
    : store_(std::move(store)), metrics_(metrics), thread_([this] { Loop(); }) {}

void StoreWorker::NoteQueue() {
    if (metrics_) metrics_->queued.Set(static_cast<int64_t>(queue_.size() + checkpoints_.size()));
}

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
        NoteQueue();
    }
    wake_.notify_one();
}

void StoreWorker::Checkpoint(TableCheckpoint table) {
    Checkpoint(std::move(table), nullptr);
}

void StoreWorker::Checkpoint(TableCheckpoint table, Done done) {
    // The map's node is made before the lock is taken and a replaced one is freed after it: the
    // network threads queue a checkpoint for every move, and an allocation inside the lock
    // (which can wait for the allocator while the store thread frees a written tick) made the
    // other network thread queue behind it.
    Checkpoints::node_type node;
    {
        Checkpoints single;
        const int32_t id = table.id;
        PendingCheckpoint& pending = single[id];
        pending.table = std::move(table);
        if (done) pending.waiters.push_back(std::move(done));
        node = single.extract(id);
    }
    bool isFirstOfTick = false;
    {
        const std::lock_guard hold(lock_);
        isFirstOfTick = checkpoints_.empty();
        auto placed = checkpoints_.insert(std::move(node));
        if (!placed.inserted) {
            // A later state holds every move of the one it replaces: whoever waits for the older
            // one waits for this one.
            PendingCheckpoint& newer = placed.node.mapped();
            PendingCheckpoint& pending = placed.position->second;
            std::swap(pending.table, newer.table);
            for (Done& waiter : newer.waiters) pending.waiters.push_back(std::move(waiter));
            node = std::move(placed.node);
        }
        NoteQueue();
    }
    // Later checkpoints of the same tick need no wake-up: the store thread is already waiting for the tick.
    if (isFirstOfTick) wake_.notify_one();
}

void StoreWorker::ForgetCheckpoint(int32_t tableId) {
    std::vector<Done> waiters;
    {
        const std::lock_guard hold(lock_);
        if (isBusy_) forgottenInBatch_.insert(tableId);
        const auto found = checkpoints_.find(tableId);
        if (found == checkpoints_.end()) return;
        waiters = std::move(found->second.waiters);
        checkpoints_.erase(found);
    }
    for (const Done& done : waiters) done(false);
}

asio::awaitable<bool> StoreWorker::Run(Work work) {
    return Completion([this, work = std::move(work)](Done done) mutable { Submit(std::move(work), std::move(done)); });
}

asio::awaitable<bool> StoreWorker::SaveCheckpoint(TableCheckpoint table) {
    return Completion(
        [this, table = std::move(table)](Done done) mutable { Checkpoint(std::move(table), std::move(done)); });
}

void StoreWorker::Flush() {
    std::unique_lock hold(lock_);
    const uint64_t start = commits_;
    idle_.wait(hold, [&] {
        return queue_.empty() && !isBusy_ && (checkpoints_.empty() || (areCheckpointsFailing_ && commits_ > start));
    });
}

uint64_t StoreWorker::CommitCount() const {
    const std::lock_guard hold(lock_);
    return commits_;
}

bool StoreWorker::AreCheckpointsFailing() const {
    const std::lock_guard hold(lock_);
    return areCheckpointsFailing_;
}

void StoreWorker::Loop() {
    NameThisThread("lettrix-store");
    MakeThisThreadBackground();
    std::unique_lock hold(lock_);
    for (;;) {
        const auto pause = areCheckpointsFailing_ ? checkpointRetryPause : checkpointTick;
        const bool hasJobs = !queue_.empty();
        const bool checkpointsDue =
            !checkpoints_.empty() && (isStopping_ || std::chrono::steady_clock::now() - lastCheckpoint_ >= pause);
        if (!hasJobs && !checkpointsDue) {
            if (isStopping_ && checkpoints_.empty()) break;
            idle_.notify_all();
            if (checkpoints_.empty()) {
                wake_.wait(hold);
            } else {
                wake_.wait_until(hold, lastCheckpoint_ + pause);
            }
            continue;
        }
        std::deque<Job> jobs;
        jobs.swap(queue_);
        Checkpoints checkpoints;
        if (checkpointsDue || (hasJobs && !areCheckpointsFailing_)) {
            checkpoints.swap(checkpoints_);
            lastCheckpoint_ = std::chrono::steady_clock::now();
        }
        isBusy_ = true;
        NoteQueue();
        hold.unlock();
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        const bool isWritten = RunBatch(jobs, checkpoints, error);
        if (metrics_) {
            metrics_->commitSeconds.Observe(std::chrono::steady_clock::now() - started);
            (isWritten ? metrics_->commits : metrics_->failedCommits).Add();
        }
        hold.lock();
        isBusy_ = false;
        ++commits_;
        if (isWritten && !checkpoints.empty() && areCheckpointsFailing_) {
            areCheckpointsFailing_ = false;
            LogInfo("store: checkpoint writes work again");
        } else if (!isWritten) {
            KeepFailedCheckpoints(checkpoints, error);
        }
        forgottenInBatch_.clear();
        std::vector<Done> told;
        for (auto& [id, pending] : checkpoints) {
            for (Done& done : pending.waiters) told.push_back(std::move(done));
        }
        hold.unlock();
        for (const Done& done : told) done(isWritten);
        // Freed before the lock is taken again: a network thread queueing a checkpoint never
        // waits for this thread's clean-up, nor for this (background) thread to be scheduled
        // again in the middle of it.
        told.clear();
        checkpoints.clear();
        jobs.clear();
        hold.lock();
    }
    idle_.notify_all();
}

void StoreWorker::KeepFailedCheckpoints(Checkpoints& failed, const std::string& error) {
    if (!areCheckpointsFailing_) {
        LogError("store: checkpoint writes are failing; running tables stay due and are tried again: {}", error);
        areCheckpointsFailing_ = true;
    }
    std::size_t lost = 0;
    for (auto& [id, pending] : failed) {
        // A table that ended meanwhile needs no checkpoint; one with a newer state keeps that.
        // Reported checkpoints were answered false: their callers checkpoint what stands.
        if (forgottenInBatch_.contains(id) || !pending.waiters.empty()) continue;
        if (isStopping_) {
            ++lost;
            continue;
        }
        checkpoints_.try_emplace(id, PendingCheckpoint{std::move(pending.table), {}});
    }
    if (lost > 0) LogError("store: stopping with {} running tables whose latest moves are not written", lost);
}

bool StoreWorker::RunBatch(std::deque<Job>& jobs, const Checkpoints& checkpoints, std::string& error) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    try {
        store_->Begin();
        for (const auto& [id, pending] : checkpoints) store_->SaveCheckpoint(pending.table, now);
        for (Job& job : jobs) job.work(*store_);
        store_->Commit();
        for (Job& job : jobs) {
            if (job.done) job.done(true);
        }
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        RollBack(*store_);
    }
    if (jobs.empty()) return false;  // the checkpoints alone failed: nothing else to try
    // One faulty piece of work must not take the others down with it.
    LogError("store: batch of {} failed, retrying one by one: {}", jobs.size(), error);
    bool isWritten = checkpoints.empty();
    if (!isWritten) {
        try {
            store_->Begin();
            for (const auto& [id, pending] : checkpoints) store_->SaveCheckpoint(pending.table, now);
            store_->Commit();
            isWritten = true;
        } catch (const std::exception& failure) {
            error = failure.what();
            RollBack(*store_);
        }
    }
    for (Job& job : jobs) {
        bool ok = false;
        try {
            store_->Begin();
            job.work(*store_);
            store_->Commit();
            ok = true;
        } catch (const std::exception& failure) {
            LogError("store: work failed: {}", failure.what());
            RollBack(*store_);
        }
        if (job.done) job.done(ok);
    }
    return isWritten;
}

}  // namespace LettrixServer
