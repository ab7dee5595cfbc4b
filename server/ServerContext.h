// What the parts of the game share: the settings, the word lists, the store, the shards and
// the metrics, and the way to each part. Every part is owned by one thread: the accounts,
// matchmaking and the social requests by the hub (shard 0), each shard's tables by that shard;
// the computer players hold nothing but their search pool.
#pragma once
#include "server/Dictionary.h"
#include "server/ServerConfig.h"
#include "server/ServerMetrics.h"
#include "server/Shards.h"
#include "server/StoreWorker.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace LettrixServer {

class Accounts;
class Matchmaking;
class Social;
class ComputerPlayers;
class Tables;
class Session;
class Nodes;

using SessionPtr = std::shared_ptr<Session>;
using SteadyTime = std::chrono::steady_clock::time_point;

struct ServerContext {
    ServerContext(const ServerConfig& config, const Dictionary& dictionary, StoreWorker& store, Shards& shards,
                  ServerMetrics& metrics)
        : config(config), dictionary(dictionary), store(store), shards(shards), metrics(metrics) {}

    const ServerConfig& config;
    const Dictionary& dictionary;
    StoreWorker& store;
    Shards& shards;
    ServerMetrics& metrics;
    std::atomic<bool> isShuttingDown{false};

    // Set once before any shard runs.
    Accounts* accounts = nullptr;
    Matchmaking* matchmaking = nullptr;
    Social* social = nullptr;
    ComputerPlayers* computerPlayers = nullptr;
    std::vector<Tables*> tables;  // one per shard
    Nodes* nodes = nullptr;       // only when several nodes share the database

    Shard& Hub() { return shards.Hub(); }
    Tables& TablesAt(int shard) { return *tables[static_cast<std::size_t>(shard)]; }
    Tables& TablesOf(int32_t tableId) { return TablesAt(shards.OfTable(tableId)); }

    static SteadyTime Now() { return std::chrono::steady_clock::now(); }
    static int64_t UnixNow() { return static_cast<int64_t>(std::time(nullptr)); }
    static int64_t Today() { return UnixNow() / 86400; }
};

inline std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace LettrixServer
