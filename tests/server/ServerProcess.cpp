// Starting and stopping the server program with posix_spawn.
#include "tests/server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// Runs the server as a child process that a test can start, stop and start again on the same data
// folder. Settings gather in one map, the defaults first and the test's own over them; a start
// writes the map to a config file, spawns the binary with its stdout on a pipe and takes the ports
// from the first line printed there. The child's id is the shared state: it is positive from the
// spawn until Stop has reaped the child.
extern char** environ;

namespace LettrixServer {

std::string TestServerThreads() {
    // The suites run with two network threads, as on a 2-core machine, unless told otherwise:
    // LETTRIX_TEST_SERVER_THREADS=4 runs them with four.
    const char* threads = std::getenv("LETTRIX_TEST_SERVER_THREADS");
    // A variable that is set but empty counts as unset.
    return threads && *threads ? threads : "2";
}

ServerProcess::ServerProcess(std::map<std::string, std::string> settings) {
    settings_ = {
        {"threads", TestServerThreads()},
        {"tcp_listen", "127.0.0.1:0"},
        {"http_listen", "127.0.0.1:0"},
        {"bot_after_seconds", "0.3"},
        {"bot_delay_min", "0"},
        {"bot_delay_max", "0.05"},
        // The cheapest argon2id cost libsodium accepts: the tests check the flow, not the cost.
        {"pwhash_opslimit", "1"},
        {"pwhash_memlimit", "8192"},
        {"limit_loopback", "false"},
    };
    for (auto& [key, value] : settings) settings_[key] = value;
}

ServerProcess::~ServerProcess() {
    // The body runs before the members are destroyed, so the child has ended before dataDir_ goes.
    if (IsRunning()) Stop(SIGKILL);
}

void ServerProcess::Start() {
    const std::filesystem::path config = DataDir() / "server.conf";
    {
        // The inner block closes, and so flushes, the file before the child is spawned to read it.
        std::ofstream file(config);
        for (const auto& [key, value] : settings_) file << key << " = " << value << "\n";
    }
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string logPath = (DataDir() / "server.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> args = {LETTRIX_SERVER_BINARY, "serve",      "--config",
                                     config.string(),       "--data-dir", DataDir().string()};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until posix_spawn returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 when the child exits early, instead of
    // waiting out the deadline.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + std::string(LETTRIX_SERVER_BINARY));
    }
    std::string line;
    // One deadline covers the whole line: each poll gets only the time left, however many pieces
    // the line comes in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd watch{out[0], POLLIN, 0};
        if (left <= 0 || poll(&watch, 1, static_cast<int>(left)) <= 0) break;
        char bytes[256];
        const ssize_t got = read(out[0], bytes, sizeof bytes);
        if (got <= 0) break;
        line.append(bytes, static_cast<std::size_t>(got));
    }
    close(out[0]);
    unsigned tcp = 0, http = 0, tls = 0;
    // Two matched ports are enough; without a tls_port field, tls stays 0.
    if (std::sscanf(line.c_str(), "tcp_port=%u http_port=%u tls_port=%u", &tcp, &http, &tls) < 2) {
        Stop(SIGKILL);
        throw std::runtime_error("the server did not report its ports; its log:\n" + Log());
    }
    tcpPort_ = static_cast<uint16_t>(tcp);
    httpPort_ = static_cast<uint16_t>(http);
    tlsPort_ = static_cast<uint16_t>(tls);
}

// Needs a successful Start first: before that the ports are 0, which lets the system choose again.
void ServerProcess::KeepPortsOnRestart() {
    settings_["tcp_listen"] = "127.0.0.1:" + std::to_string(tcpPort_);
    settings_["http_listen"] = "127.0.0.1:" + std::to_string(httpPort_);
}

// A child that exited by itself still counts as running until this reaps it, so its own exit
// status is returned. Death by a signal gives 128 plus its number: SIGKILL (9) gives 137.
int ServerProcess::Stop(int signal) {
    if (!IsRunning()) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::Log() const {
    std::ifstream file(DataDir() / "server.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace LettrixServer
