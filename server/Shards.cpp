// Starting and stopping the shards' threads.
#include "server/Shards.h"

#include "server/ThreadTraits.h"

#include <sched.h>
#include <unistd.h>

#include <string>

namespace LettrixServer {

Shards::Shards(int count) {
    for (int k = 0; k < std::max(1, count); ++k) shards_.push_back(std::make_unique<Shard>(k));
}

Shards::~Shards() {
    StopAll();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void Shards::Run() {
    const std::vector<int> cores = DedicatedCores(Count());
    for (std::size_t k = 1; k < shards_.size(); ++k) {
        const int core = cores.empty() ? -1 : cores[k];
        threads_.emplace_back([shard = shards_[k].get(), core] {
            NameThisThread(("lettrix-net-" + std::to_string(shard->Index())).c_str());
            AskForShortTimeSlices();
            if (core >= 0) PinThisThreadTo(core);
            auto work = asio::make_work_guard(shard->Io());
            shard->Io().run();
        });
    }
    {
        // The hub keeps the process's name: renaming the main thread would rename the process.
        AskForShortTimeSlices();
        // Last, as every other thread of the server has started: a thread started by this one
        // would inherit its single core.
        if (!cores.empty()) PinThisThreadTo(cores[0]);
        auto work = asio::make_work_guard(Hub().Io());
        Hub().Io().run();
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void Shards::StopAll() {
    for (auto& shard : shards_) shard->Io().stop();
}

std::vector<int> DedicatedCores(const std::vector<int>& given, long online, int threads) {
    if (given.empty() || static_cast<int>(given.size()) != threads || static_cast<long>(given.size()) >= online)
        return {};
    return given;
}

namespace {

// The cores this process may run on (its CPU affinity), in order; none when it cannot be read.
std::vector<int> GivenCores() {
    cpu_set_t given;
    CPU_ZERO(&given);
    if (sched_getaffinity(0, sizeof given, &given) != 0) return {};
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &given)) cores.push_back(core);
    }
    return cores;
}

}  // namespace

std::vector<int> DedicatedCores(int threads) {
    return DedicatedCores(GivenCores(), sysconf(_SC_NPROCESSORS_ONLN), threads);
}

int CoresGiven() {
    return std::max(1, static_cast<int>(GivenCores().size()));
}

}  // namespace LettrixServer
