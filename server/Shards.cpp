// Starting and stopping the shards' threads.
#include "server/Shards.h"

#include "server/ThreadTraits.h"

#include <sched.h>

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
    for (std::size_t k = 1; k < shards_.size(); ++k) {
        threads_.emplace_back([shard = shards_[k].get()] {
            NameThisThread(("lettrix-net-" + std::to_string(shard->Index())).c_str());
            auto work = asio::make_work_guard(shard->Io());
            shard->Io().run();
        });
    }
    {
        // The hub keeps the process's name: renaming the main thread would rename the process.
        auto work = asio::make_work_guard(Hub().Io());
        Hub().Io().run();
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void Shards::StopAll() {
    for (auto& shard : shards_) shard->Io().stop();
}

int CoresGiven() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(1, CPU_COUNT(&cores));
}

}  // namespace LettrixServer
