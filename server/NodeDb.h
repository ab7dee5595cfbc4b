// One plain libpq connection for the work between nodes: the node table, presence, accounts read
// on demand, and the bus's sending and listening. Every value is a bound parameter; results come
// back as text. Blocking calls, made from one thread at a time (the node worker, or the bus's
// network thread for the listening side, which only reads what has arrived).
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;

namespace LettrixServer {

class NodeDb {
public:
    using Row = std::vector<std::optional<std::string>>;
    using Param = std::optional<std::string>;  // nullopt is NULL

    // Throws StoreError when it cannot connect.
    explicit NodeDb(const std::string& uri);
    ~NodeDb();
    NodeDb(const NodeDb&) = delete;
    NodeDb& operator=(const NodeDb&) = delete;

    // Runs one statement; throws StoreError on failure (after one reconnect when the connection
    // had been lost before it was sent).
    std::vector<Row> Exec(const std::string& sql, const std::vector<Param>& params = {});

    // The listening side: the socket to watch, reading what arrived, and the notifications in it.
    int Socket() const;
    bool ConsumeInput();                                                   // false when the connection is gone
    std::vector<std::pair<std::string, std::string>> TakeNotifications();  // (channel, payload)
    bool IsGood() const;
    void Reset();

private:
    pg_conn* db_ = nullptr;
};

}  // namespace LettrixServer
