// Starting and stopping a throwaway PostgreSQL with Debian's binaries.
#include "tests/server/PostgresServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace LettrixServer {
namespace {

// Runs a private PostgreSQL cluster through shell commands. Start makes a folder, picks a port,
// runs initdb and then pg_ctl, and the destructor stops the server and deletes the folder. Both
// addresses are built from folder_ and port_, so they are of use only after Start has returned
// nullopt.
const std::string binaries = "/usr/lib/postgresql/15/bin/";

// A loopback port nobody listens on now (the system's choice for port 0).
int FreeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 makes the kernel pick a port, and getsockname reads which one. On failure
    // port stays 0, which Start reports as an error.
    if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe >= 0) close(probe);
    return port;
}

}  // namespace

PostgresServer::~PostgresServer() {
    // An immediate stop skips the shutdown checkpoint, which is no loss for data deleted next. It
    // has to come before the folder goes.
    if (isRunning_) Run(binaries + "pg_ctl -D " + folder_ + "/data -m immediate stop > /dev/null 2>&1");
    if (!folder_.empty()) {
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

int PostgresServer::Run(const std::string& command) const {
    // PostgreSQL refuses to run as root: then it runs as the "postgres" user the package made.
    const std::string asUser = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // The prefix covers only the command itself: redirections are opened by the calling user's
    // shell. Callers test the result against 0 alone, since it is a wait status.
    return std::system((asUser + command).c_str());
}

std::optional<std::string> PostgresServer::Start() {
    if (!std::filesystem::exists(binaries + "initdb")) return "PostgreSQL 15 is not installed (" + binaries + "initdb)";
    std::random_device seed;
    folder_ = (std::filesystem::temp_directory_path() / ("lettrix-pg-" + std::to_string(seed()))).string();
    std::filesystem::create_directories(folder_);
    // The folder was made by root, but initdb runs as postgres and must create its data directory
    // inside it.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (user == nullptr) return "running as root and there is no \"postgres\" user to run PostgreSQL as";
        if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
            return "cannot hand the data folder to the postgres user";
    }
    port_ = FreeLoopbackPort();
    if (port_ == 0) return "no free loopback port for PostgreSQL";
    if (Run(binaries + "initdb -D " + folder_ + "/data -U lettrix --auth=trust -E UTF8 --no-locale > " + folder_ +
            "/initdb.log 2>&1") != 0) {
        return "initdb failed (see " + folder_ + "/initdb.log)";
    }
    // These options reach the server as one quoted -o argument. Turning fsync off gives up
    // durability after a system crash for speed.
    const std::string options = "-c listen_addresses=127.0.0.1 -c unix_socket_directories=" + folder_ + " -p " +
                                std::to_string(port_) + " -c fsync=off -c synchronous_commit=off";
    // With -w, pg_ctl waits until the server is up, so success here means that clients can
    // connect.
    if (Run(binaries + "pg_ctl -D " + folder_ + "/data -l " + folder_ + "/server.log -w -o \"" + options +
            "\" start > /dev/null 2>&1") != 0) {
        return "PostgreSQL did not start (see " + folder_ + "/server.log)";
    }
    isRunning_ = true;
    return std::nullopt;
}

std::string PostgresServer::TcpUri() const {
    return "postgresql://lettrix@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PostgresServer::Uri() const {
    // libpq takes a host that starts with a slash as the socket's directory. The port is still
    // needed because it is part of the socket's file name.
    return "postgresql:///postgres?host=" + folder_ + "&port=" + std::to_string(port_) + "&user=lettrix";
}

int PostgresServer::Pid() const {
    if (!isRunning_) return 0;
    std::ifstream file(folder_ + "/data/postmaster.pid");
    int pid = 0;
    // The first line of postmaster.pid is the process id. If it can't be read, the result is 0.
    file >> pid;
    return pid;
}

}  // namespace LettrixServer
