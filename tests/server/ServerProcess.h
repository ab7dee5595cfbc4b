// A real lettrix-server started by a test: its own data folder, loopback ports chosen by the
// system (read from the first line it prints), stopped by a signal at the end.
#pragma once
#include "tests/server/TempDir.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace LettrixServer {

// The network threads of the servers the tests start: LETTRIX_TEST_SERVER_THREADS, else 2.
std::string TestServerThreads();

class ServerProcess {
public:
    // Settings are written to the config file; the test defaults make computer players and
    // password hashing fast. The data folder outlives restarts of the same object.
    explicit ServerProcess(std::map<std::string, std::string> settings = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the program and waits for its port line; throws std::runtime_error on failure.
    void Start();
    // SIGTERM (a clean stop) or SIGKILL (a crash); waits for the process to end. Returns its exit status.
    int Stop(int signal = 15);
    bool IsRunning() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // Later starts listen on the ports of the current run again, so a client keeps finding the server.
    void KeepPortsOnRestart();
    // A setting for the next start (one that names a file in the data folder, say).
    void SetSetting(const std::string& key, const std::string& value) { settings_[key] = value; }

    uint16_t TcpPort() const { return tcpPort_; }
    uint16_t HttpPort() const { return httpPort_; }
    uint16_t TlsPort() const { return tlsPort_; }  // 0 without a TLS listener
    const std::filesystem::path& DataDir() const { return dataDir_.Path(); }
    // What the server logged so far.
    std::string Log() const;

private:
    std::map<std::string, std::string> settings_;
    TempDir dataDir_;
    pid_t pid_ = -1;
    uint16_t tcpPort_ = 0;
    uint16_t httpPort_ = 0;
    uint16_t tlsPort_ = 0;
};

}  // namespace LettrixServer
