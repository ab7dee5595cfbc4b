// The Prometheus text form of the server's numbers.
#include "server/ServerMetrics.h"

#include <fmt/format.h>

namespace LettrixServer {
namespace {

// Turns the counters kept by the shards, the hub and the store thread into the text a Prometheus
// scrape reads, and sorts measured durations into histogram buckets. Observe files a duration
// under one bucket; at read time AddTo adds those raw counts into a local array, and
// HistogramLines turns the array into the running totals the format wants. Text builds the whole
// answer in one string, a family's HELP and TYPE lines going before its samples. It takes no lock
// and reads the values one after another, so numbers in one answer may be moments apart.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

// Expects raw counts, not running totals: with counts 2, 0, 3 in the first three buckets the lines
// read 2, 2, 5. Totals that were already cumulative would be added up twice.
void HistogramLines(std::string& out, const char* name, const std::string& labels,
                    const std::array<uint64_t, Histogram::bounds.size() + 1>& buckets, double sum) {
    uint64_t count = 0;
    // The comma belongs to the caller's labels: a request label is followed by a comma and then
    // le, while without labels le stands alone.
    const std::string prefix = labels.empty() ? "" : labels + ",";
    uint64_t cumulative = 0;
    for (std::size_t k = 0; k < Histogram::bounds.size(); ++k) {
        cumulative += buckets[k];
        out += fmt::format("{}_bucket{{{}le=\"{}\"}} {}\n", name, prefix, Histogram::bounds[k], cumulative);
    }
    cumulative += buckets.back();
    count = cumulative;  // the buckets were read one by one: their total is the count that fits them
    // The +Inf bucket and _count must be the same number in this format, so both print the one
    // variable.
    out += fmt::format("{}_bucket{{{}le=\"+Inf\"}} {}\n", name, prefix, count);
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += fmt::format("{}_sum{} {}\n{}_count{} {}\n", name, braces, sum, name, braces, count);
}

}  // namespace

void Histogram::Observe(std::chrono::steady_clock::duration duration) {
    const double seconds = std::chrono::duration<double>(duration).count();
    // Stops at the first bound that is not below the duration, so a duration equal to a bound
    // counts within it, as le asks. 0.0003 s passes 0.0001 and 0.00025 and lands in bucket 2 (up
    // to 0.0005); 3 s passes every bound and lands in the last one, index 14.
    std::size_t bucket = 0;
    while (bucket < bounds.size() && seconds > bounds[bucket]) ++bucket;
    buckets_[bucket].Add();
    // Whole microseconds, with the fraction cut off; a negative duration adds 0, as the cast to
    // unsigned would otherwise turn it into a huge sum.
    sumMicroseconds_.Add(static_cast<uint64_t>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count())));
}

// Adds to what the caller already holds, so one array can gather several shards' histograms; the
// caller zeroes it first.
void Histogram::AddTo(std::array<uint64_t, bounds.size() + 1>& buckets, double& sumSeconds) const {
    for (std::size_t k = 0; k < buckets.size(); ++k) buckets[k] += buckets_[k].Value();
    sumSeconds += static_cast<double>(sumMicroseconds_.Value()) / 1e6;
}

std::string ServerMetrics::Text() const {
    std::string out;
    // Takes a pointer to a ShardMetrics member, so it serves gauges and counters alike; both are
    // brought to int64_t before adding.
    const auto sum = [&](auto member) {
        int64_t total = 0;
        for (const ShardMetrics& shard : shards_) total += static_cast<int64_t>((shard.*member).Value());
        return total;
    };
    Family(out, "lettrix_connections", "gauge", "Open game connections.");
    out += fmt::format("lettrix_connections {}\n", sum(&ShardMetrics::connections));
    Family(out, "lettrix_shard_connections", "gauge", "Open game connections on each network thread.");
    for (std::size_t k = 0; k < shards_.size(); ++k)
        out += fmt::format("lettrix_shard_connections{{shard=\"{}\"}} {}\n", k, shards_[k].connections.Value());
    Family(out, "lettrix_signed_in_sessions", "gauge", "Game connections signed in to an account.");
    out += fmt::format("lettrix_signed_in_sessions {}\n", hub_.signedInSessions.Value());
    Family(out, "lettrix_running_tables", "gauge", "Tables whose game is running.");
    out += fmt::format("lettrix_running_tables {}\n", sum(&ShardMetrics::runningTables));
    Family(out, "lettrix_moves_total", "counter", "Moves taken: words and skips, forced and the computer's too.");
    out += fmt::format("lettrix_moves_total {}\n", sum(&ShardMetrics::moves));
    Family(out, "lettrix_computer_moves_total", "counter", "Moves taken by the server's computer players.");
    out += fmt::format("lettrix_computer_moves_total {}\n", sum(&ShardMetrics::computerMoves));
    Family(out, "lettrix_games_finished_total", "counter", "Games that ended.");
    out += fmt::format("lettrix_games_finished_total {}\n", sum(&ShardMetrics::gamesFinished));
    Family(out, "lettrix_sign_ins_total", "counter", "Sign-ins by token or e-mail, by result.");
    out += fmt::format("lettrix_sign_ins_total{{result=\"accepted\"}} {}\n", hub_.signInsAccepted.Value());
    out += fmt::format("lettrix_sign_ins_total{{result=\"rejected\"}} {}\n", hub_.signInsRejected.Value());
    out += fmt::format("lettrix_sign_ins_total{{result=\"limited\"}} {}\n", hub_.signInsLimited.Value());
    Family(out, "lettrix_registrations_total", "counter", "Registrations, automatic and by e-mail, by result.");
    out += fmt::format("lettrix_registrations_total{{kind=\"automatic\",result=\"accepted\"}} {}\n",
                       hub_.autoregsAccepted.Value());
    out += fmt::format("lettrix_registrations_total{{kind=\"automatic\",result=\"refused\"}} {}\n",
                       hub_.autoregsRefused.Value());
    out += fmt::format("lettrix_registrations_total{{kind=\"automatic\",result=\"failed\"}} {}\n",
                       hub_.autoregsFailed.Value());
    out += fmt::format("lettrix_registrations_total{{kind=\"email\",result=\"accepted\"}} {}\n",
                       hub_.mailRegistrationsAccepted.Value());
    out += fmt::format("lettrix_registrations_total{{kind=\"email\",result=\"refused\"}} {}\n",
                       hub_.mailRegistrationsRefused.Value());
    Family(out, "lettrix_store_queue_depth", "gauge", "Store work and checkpoints waiting for the store thread.");
    out += fmt::format("lettrix_store_queue_depth {}\n", store_.queued.Value());
    Family(out, "lettrix_store_commits_total", "counter", "Store transactions, by result.");
    out += fmt::format("lettrix_store_commits_total{{result=\"committed\"}} {}\n", store_.commits.Value());
    out += fmt::format("lettrix_store_commits_total{{result=\"failed\"}} {}\n", store_.failedCommits.Value());
    {
        Family(out, "lettrix_store_commit_seconds", "histogram", "Store transactions, from the start to the commit.");
        std::array<uint64_t, Histogram::bounds.size() + 1> buckets{};
        double seconds = 0;
        store_.commitSeconds.AddTo(buckets, seconds);
        HistogramLines(out, "lettrix_store_commit_seconds", "", buckets, seconds);
    }
    Family(out, "lettrix_request_seconds", "histogram",
           "Game requests, from their arrival to the end of their handling, by kind.");
    // requests and requestKindNames share this index, and the names follow the order of
    // RequestKind: a kind added to one must be added to the other in the same place.
    for (std::size_t kind = 0; kind < requestKindNames.size(); ++kind) {
        std::array<uint64_t, Histogram::bounds.size() + 1> buckets{};
        double seconds = 0;
        for (const ShardMetrics& shard : shards_) shard.requests[kind].AddTo(buckets, seconds);
        HistogramLines(out, "lettrix_request_seconds", fmt::format("request=\"{}\"", requestKindNames[kind]), buckets,
                       seconds);
    }
    return out;
}

}  // namespace LettrixServer
