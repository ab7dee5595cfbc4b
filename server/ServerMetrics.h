// The numbers an operator reads at /metrics. Each counter and histogram has one writing thread
// (a shard, the hub or the store thread), so counting is a plain relaxed store with no lock and
// no locked instruction on the move path; /metrics sums the shards' copies when it is read.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace LettrixServer {

// Written by one thread, read by any.
class Counter {
public:
    void Add(uint64_t n = 1) { value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
    uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> value_{0};
};

// Written by one thread, read by any: a value that goes up and down.
class Gauge {
public:
    void Set(int64_t value) { value_.store(value, std::memory_order_relaxed); }
    void Add(int64_t n) { value_.store(value_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
    int64_t Value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> value_{0};
};

// Durations in fixed buckets (seconds, Prometheus' cumulative form on output).
class Histogram {
public:
    static constexpr std::array<double, 14> bounds{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                   0.025,  0.05,    0.1,    0.25,  0.5,    1,     2.5};
    void Observe(std::chrono::steady_clock::duration duration);
    // Adds this one's counts to the totals (the bucket counts are not yet cumulative).
    void AddTo(std::array<uint64_t, bounds.size() + 1>& buckets, double& sumSeconds) const;

private:
    std::array<Counter, bounds.size() + 1> buckets_;  // the last one: above every bound
    Counter sumMicroseconds_;
};

enum class RequestKind { Move, SignIn, Register, Other };
inline constexpr std::array<const char*, 4> requestKindNames{"move", "sign_in", "register", "other"};

// What each shard counts, on its own thread.
struct ShardMetrics {
    Gauge connections;
    Gauge runningTables;
    Counter moves;          // accepted moves and skips, the computer players' and forced ones too
    Counter computerMoves;  // of those, the computer players'
    Counter gamesFinished;
    std::array<Histogram, requestKindNames.size()> requests;  // request to its handler's end
};

// What the hub counts: sign-ins and registrations by result.
struct HubMetrics {
    Gauge signedInSessions;
    Counter signInsAccepted, signInsRejected, signInsLimited;  // by token or e-mail
    Counter autoregsAccepted, autoregsRefused, autoregsFailed;
    Counter mailRegistrationsAccepted, mailRegistrationsRefused;
};

// What the store thread counts.
struct StoreMetrics {
    Gauge queued;  // work and checkpoints waiting for the store thread
    Counter commits, failedCommits;
    Histogram commitSeconds;  // one transaction, from its start to its commit
};

class ServerMetrics {
public:
    explicit ServerMetrics(int shards) : shards_(static_cast<std::size_t>(shards)) {}

    ShardMetrics& Shard(int index) { return shards_[static_cast<std::size_t>(index)]; }
    HubMetrics& Hub() { return hub_; }
    StoreMetrics& Store() { return store_; }

    // The Prometheus text exposition of everything, the shards summed.
    std::string Text() const;

private:
    std::vector<ShardMetrics> shards_;
    HubMetrics hub_;
    StoreMetrics store_;
};

}  // namespace LettrixServer
