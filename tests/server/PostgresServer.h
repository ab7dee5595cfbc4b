// A real PostgreSQL server for a test: initdb in a temporary folder, listening on a unix socket
// in that folder and on a free loopback port, run as the normal user (as "postgres" when the
// test runs as root).
// Start() says why when it cannot start one, so the test can skip with that reason.
#pragma once
#include <optional>
#include <string>

namespace LettrixServer {

class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // nullopt when running; otherwise why it could not start.
    std::optional<std::string> Start();
    // The libpq address of its "postgres" database, over the unix socket and over TCP.
    std::string Uri() const;
    std::string TcpUri() const;
    // The postmaster's process id (0 when not running): its backends are its children.
    int Pid() const;

private:
    int Run(const std::string& command) const;

    std::string folder_;
    int port_ = 0;
    bool isRunning_ = false;
};

}  // namespace LettrixServer
