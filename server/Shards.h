// The network threads: each shard is one asio io_context run by one thread, owning the sessions
// and the tables placed on it. Shard 0 is the hub: it also owns the accounts, matchmaking, the
// social requests and the HTTP side. Work crosses between shards only as posted handlers, so no
// game state is ever touched by two threads.
#pragma once
#include "server/Offload.h"

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <thread>
#include <vector>

namespace LettrixServer {

class Shard {
public:
    explicit Shard(int index) : index_(index), io_(1) {}
    Shard(const Shard&) = delete;
    Shard& operator=(const Shard&) = delete;

    int Index() const { return index_; }
    asio::io_context& Io() { return io_; }
    bool IsCurrent() const { return io_.get_executor().running_in_this_thread(); }

    template <typename Handler>
    void Post(Handler handler) {
        asio::post(io_, std::move(handler));
    }
    // Runs work (a plain function returning a value) on this shard's thread; the caller resumes
    // on its own thread with the result. On this shard already, it simply runs.
    template <typename Work>
    auto Call(Work work) -> asio::awaitable<decltype(work())> {
        if (IsCurrent()) co_return work();
        co_return co_await RunOn(io_.get_executor(), std::move(work));
    }
    // Awaits a coroutine run on this shard's thread.
    asio::awaitable<void> Await(asio::awaitable<void> work) {
        if (IsCurrent()) {
            co_await std::move(work);
        } else {
            co_await asio::co_spawn(io_, std::move(work), asio::use_awaitable);
        }
    }

private:
    int index_;
    mutable asio::io_context io_;
};

// The cores the process was given, one per network thread, when it was given fewer than the
// machine has (taskset, systemd's CPUAffinity) and exactly as many as it runs network threads:
// then each thread keeps to a core of its own. A woken network thread then never queues behind
// the other one while the store thread holds the second core, and the scheduler only has to let
// it take its own core back from the store. Otherwise none: the threads go where the system puts
// them.
std::vector<int> DedicatedCores(const std::vector<int>& given, long online, int threads);
// The same for this process's cores and the machine's.
std::vector<int> DedicatedCores(int threads);

class Shards {
public:
    explicit Shards(int count);
    Shards(const Shards&) = delete;
    Shards& operator=(const Shards&) = delete;
    ~Shards();

    int Count() const { return static_cast<int>(shards_.size()); }
    Shard& At(int index) { return *shards_[static_cast<std::size_t>(index)]; }
    Shard& Hub() { return *shards_.front(); }
    // A table lives on the shard its number picks (the hub chooses numbers to place tables).
    int OfTable(int32_t tableId) const {
        const int count = static_cast<int>(shards_.size());
        return ((tableId % count) + count) % count;
    }

    // Runs every shard: the others on threads of their own, the hub on the calling thread;
    // returns once every shard has stopped.
    void Run();
    void StopAll();

private:
    std::vector<std::unique_ptr<Shard>> shards_;
    std::vector<std::thread> threads_;
};

// The cores this process may run on (its affinity), at least 1.
int CoresGiven();

}  // namespace LettrixServer
