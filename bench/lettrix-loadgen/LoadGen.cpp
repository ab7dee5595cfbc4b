// lettrix-loadgen: drives a lettrix-server over loopback with scripted sessions and reports
// throughput, request-to-answer latency and the server's CPU and memory. It starts its own
// server (pinned to two cores, fresh data folder) unless given --port. Every run is bounded in
// sessions and seconds and stops by itself.
#include "server/Board.h"
#include "server/Dictionary.h"
#include "server/JpegCheck.h"
#include "server/MoveCheck.h"

#include "tests/server/PostgresServer.h"

#include "engine/ContentFiles.h"
#include "engine/SocialRecords.h"
#include "protocol/Codec.h"
#include "protocol/Framing.h"
#include "protocol/HexBin.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Drives one scenario of scripted client sessions against a server and prints rates, latency
// percentiles, CPU and memory. main reads the options, keeps this process off the server's cores,
// starts the server processes unless a port was given, and calls one scenario function. There,
// coroutines on an event loop send requests, and message callbacks stop the clock and wake the
// waiting coroutine through a cancelled timer. Token sign-ins and moves spread over several loops,
// one thread each, whose results are merged after the threads are joined. Server figures come from
// /proc, read before and after the measured span.
extern char** environ;

namespace {

using namespace LettrixGame;
using namespace LettrixServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The ceiling for --sessions. main clamps instead of refusing: 50000 becomes 20000 and 0 becomes
// 1. The configuration written for a started server sets max_connections to 20100, a hundred above
// it.
constexpr int maxSessions = 20000;
// The ceiling for --seconds, clamped in the same way. It bounds the measured span, not the whole
// run: sign-up, the spread of the first searches and the last waits for answers come on top.
constexpr int maxSeconds = 120;
// moves: the default spread of the tables' first searches (--start-spread): several games' length.
constexpr double defaultStartSpreadSeconds = 6;

// Filled in by main before any thread starts and then passed on as const. LoadGen keeps a
// reference to it, and the generator threads read it without a lock, so it must outlive them and
// must not change after parsing.
struct Options {
    std::string scenario;
    // What one session is depends on the scenario: a connection in idle, one registration in
    // autoreg, a table in moves (two players), bots (one player) and restart, a slow request in
    // http-abuse. Token sign-in and abuse cap it at 1000 and password at 2000; http does not read
    // it.
    int sessions = 100;
    // The length of the measured window. http uses it once for the downloads and again as the
    // limit for the uploads, and http-abuse gives half to each of its two phases. autoreg and
    // restart do not read it: they end when their work is done.
    int seconds = 10;
    // With a port given there is no server process of our own, so the scenarios get a null server:
    // CPU and memory figures print as 0, and http, http-abuse and restart refuse to run.
    uint16_t port = 0;  // 0: start a server
    std::string serverBinary;
    std::string extraConfig;       // "key=value;key=value"
    double rate = 0;               // moves: accepted moves per second to aim at; 0 = every answer at once
    int threads = 0;               // the server's network threads; 0 = its default (one per core it is given)
    std::vector<int> cores{0, 1};  // the server runs on these cores, the load generator on the others
    std::string db;                // "postgresql": a throwaway PostgreSQL on the load generator's cores
    // The token sign-in scenario reads this too, with a default of its own: one loop per 32
    // connections, from 1 to 6, and no more loops than connections.
    int generatorThreads = 0;      // moves and bots: the generator's loops; 0 = one per 500 players, 1 to 6
    // The generator's loops poll instead of sleeping: a sleeping reader must be woken for every
    // message, and over loopback that wake-up is paid by the sender's (the server's) CPU.
    bool spin = false;
    // moves: several nodes on one PostgreSQL, the cores shared out between them in equal runs;
    // each table's two players sit on different nodes.
    int nodes = 1;
    // moves: each player's first search starts at a random moment within this many seconds, so
    // that tables do not all start, and so end and form again, at the same time; negative: the
    // default, 0: all at once (the shape of the earlier runs).
    double startSpread = -1;
    // moves: writes every echo of 5 ms or more (time into the window, milliseconds, table) to
    // this file, and per 250 ms the echoes, ends and starts the players received to FILE.timeline.
    std::string trace;
};

// "2" (cores 0 and 1), "4-5" or "4,5": the cores of a CPU list.
std::vector<int> ParseCores(const std::string& text) {
    std::vector<int> cores;
    // Without a comma or a dash the text is a count, not a core number: "4" gives cores 0, 1, 2
    // and 3. Core 4 by itself has to be written as a range, "4-4".
    if (text.find_first_of(",-") == std::string::npos) {
        for (int core = 0; core < std::stoi(text); ++core) cores.push_back(core);
        return cores;
    }
    std::stringstream list(text);
    std::string item;
    // Each item is a single core or an inclusive range. For "6-7,9" the first item has a dash and
    // gives 6 and 7; the second has none, so first and last are both 9. A range written backwards,
    // such as "7-6", adds nothing, and a core named twice stays in the list twice.
    while (std::getline(list, item, ',')) {
        const auto dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int core = first; core <= last; ++core) cores.push_back(core);
    }
    return cores;
}

// The machine's load averages (1, 5, 15 minutes) as /proc/loadavg gives them.
std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    // The file holds more fields after these three; they are left unread. If it cannot be opened,
    // the three strings stay empty and the result is just the two spaces.
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Latency samples in milliseconds.
class Latencies {
public:
    // There is no lock here. Code that measures on several threads gives each thread its own
    // object and merges them after the threads have been joined.
    void Add(Clock::duration d) { ms_.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    std::size_t Count() const { return ms_.size(); }
    // Takes the sample at position p percent of the count in sorted order, without interpolating.
    // With ten samples, p=50 gives index 5, the sixth smallest, p=99 gives 9.9 cut to 9, and p=100
    // gives 10, held back to the last index 9. It sorts the samples in place, so their order of
    // arrival is lost. An empty list gives 0, so a zero next to n=0 means nothing was measured.
    double Percentile(double p) {
        if (ms_.empty()) return 0;
        std::sort(ms_.begin(), ms_.end());
        return ms_[std::min(ms_.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(ms_.size())))];
    }
    // Copies the raw samples, because percentiles of parts cannot be combined into a percentile of
    // the whole: the pooled samples have to be sorted together.
    void Merge(const Latencies& other) { ms_.insert(ms_.end(), other.ms_.begin(), other.ms_.end()); }
    // The first Percentile call does the real sorting; the later ones sort a list already in
    // order. snprintf cuts the text at the buffer's size, and the buffer is copied into the
    // returned string.
    std::string Summary() {
        char text[160];
        std::snprintf(text, sizeof text, "n=%zu p50=%.2fms p99=%.2fms p99.9=%.2fms max=%.2fms", Count(), Percentile(50),
                      Percentile(99), Percentile(99.9), Percentile(100));
        return text;
    }

private:
    std::vector<double> ms_;
};

// The server under test, when the load generator starts it.
class ServerUnderTest {
public:
    ServerUnderTest(const Options& options, const std::string& storeUri, std::vector<int> cores, int node = 0)
        : cores_(std::move(cores)) {
        // The process id keeps two load generators running at once apart, and the node number
        // keeps the nodes of one run apart. Node 0 has no suffix; node 1 gets "-1" after the
        // process id.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("lettrix-loadgen-" + std::to_string(getpid()) + (node > 0 ? "-" + std::to_string(node) : ""));
        // Clears what an earlier run with the same process id may have left, so the server starts
        // from an empty store. This belongs to the constructor and not to Launch: Restart needs
        // the data the first process wrote.
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        std::ofstream config(dataDir_ / "server.conf");
        // Port 0 lets the system pick free ports for TCP and HTTP, so several servers can start
        // side by side. The chosen numbers come back in the line Launch reads from the server's
        // output.
        config << "tcp_listen = 127.0.0.1:0\nhttp_listen = 127.0.0.1:0\nlimit_loopback = false\n"
                  "max_connections = 20100\nbot_after_seconds = 60\n";
        if (options.threads > 0) config << "threads = " << options.threads << "\n";
        if (!storeUri.empty()) config << "db = " << storeUri << "\n";
        if (options.nodes > 1) config << "nodes = true\n";
        // The per-connection frame limit is for real players; the burst scenarios send far faster
        // from few connections, and the abuse scenario keeps the real limit.
        if (options.scenario != "abuse") config << "frames_per_second = 5000\nframe_burst = 5000\n";
        // Appends the --config settings after the built-in ones. Items are split at semicolons and
        // then at their first equals sign: "a=b=c;x;d=1" writes "a = b=c" and "d = 1", and "x",
        // which has no equals sign, is left out silently.
        std::stringstream extra(options.extraConfig);
        std::string setting;
        while (std::getline(extra, setting, ';')) {
            const auto equals = setting.find('=');
            if (equals != std::string::npos)
                config << setting.substr(0, equals) << " = " << setting.substr(equals + 1) << "\n";
        }
        // Closing flushes the stream. It has to happen before Launch, since the new process reads
        // this file as soon as it runs.
        config.close();
        serverBinary_ = options.serverBinary;
        Launch();
    }
    // Stops with SIGTERM and starts again on the same data folder; the seconds until it listens again.
    double Restart() {
        // The old process must be gone before a new one opens the same data folder, hence the
        // wait. The clock starts after that wait, so the shutdown is not part of the returned
        // time. The configuration asks for port 0, so both ports may differ afterwards and callers
        // must read Port() and HttpPort() again.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        const auto start = Clock::now();
        Launch();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Starts the process, pins it and blocks until it has announced its ports. The constructor and
    // Restart both use it, so it relies on nothing but the folder, the binary's path and the core
    // list, and it overwrites the process id and both ports. It throws if the pipe, the spawn or
    // the announcement fails.
    void Launch() {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, which is how the port
        // numbers reach this process. The child has no use for the read end, so its copy is
        // closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string log = (dataDir_ / "server.log").string();
        // Opened for appending, so a server started again by Restart adds to the log of the first
        // one instead of wiping it.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> args = {
            serverBinary_, "serve", "--config", (dataDir_ / "server.conf").string(), "--data-dir", dataDir_.string()};
        std::vector<char*> argv;
        // These pointers refer to the characters held in args, so args must stay alive and
        // unchanged until posix_spawn has returned. The null entry after them marks the end of the
        // list.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number directly, so any value but 0 is a failure. The child
        // gets this process's environment unchanged through environ.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its copy of the write end. While it held one, a server that
        // died before printing would not produce an end of file on the pipe, and the read loop
        // below would sit out its full 60 seconds.
        close(out[1]);
        // The goals are for a two-core machine: the server gets two cores, the load generator the rest.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        for (const int core : cores_) CPU_SET(core, &cores);
        // Until this call the child runs with the mask it inherited from the load generator, which
        // main has set to the other cores. The call changes the process's main thread, and threads
        // created later inherit from their creator, so it comes straight after the spawn and
        // before the wait for the port line.
        sched_setaffinity(pid_, sizeof cores, &cores);
        std::string line;
        char bytes[256];
        pollfd watch{out[0], POLLIN, 0};
        // The line can arrive in pieces, so the bytes are collected until a newline shows up. The
        // 60 seconds apply to each wait for more bytes, not to the loop as a whole.
        while (line.find('\n') == std::string::npos && poll(&watch, 1, 60000) > 0) {
            const ssize_t got = read(out[0], bytes, sizeof bytes);
            // Zero means the server closed its output, as it does when it exits. The loop ends
            // with an incomplete line, and the parse below turns that into an exception.
            if (got <= 0) break;
            line.append(bytes, static_cast<std::size_t>(got));
        }
        close(out[0]);
        unsigned tcp = 0, http = 0;
        // Both numbers must be present. A timeout, an early exit and an unexpected first line all
        // end here with the same error, and the server's own messages are in server.log in the
        // data folder.
        if (std::sscanf(line.c_str(), "tcp_port=%u http_port=%u", &tcp, &http) != 2)
            throw std::runtime_error("server did not start");
        port_ = static_cast<uint16_t>(tcp);
        httpPort_ = static_cast<uint16_t>(http);
    }
    uint16_t HttpPort() const { return httpPort_; }
    // Waits for the process to end before deleting the folder, so nothing is still writing there.
    // The wait has no time limit. The removal takes an error code because an exception must not
    // leave a destructor.
    ~ServerUnderTest() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
    uint16_t Port() const { return port_; }
    // CPU seconds (user + system) so far.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field is the program's name in parentheses, and the name itself may contain
        // spaces or parentheses. Reading therefore starts behind the last closing one: two
        // characters further on is the third field, the first that can be split at spaces.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        // Counting starts at 3, the first field left in the stream. Fields 14 and 15 are user and
        // system time in clock ticks, which sysconf converts: at 100 ticks a second, 250 ticks are
        // 2.5 seconds. The total runs from the process's start, so callers subtract an earlier
        // reading.
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k == 14 || k == 15) ticks += std::stod(field);
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // CPU seconds so far of each of the server's threads, summed by thread name.
    std::map<std::string, double> ThreadCpuSeconds() const {
        // Threads that share a name are added together, so a pool appears as one entry. A thread
        // that has ended is no longer listed, and its time drops out of the sum.
        std::map<std::string, double> byName;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto open = text.find('('), close = text.rfind(')');
            // A thread may end between the directory listing and the reading of its file. The text
            // is then empty, has no parentheses and is skipped.
            if (open == std::string::npos || close == std::string::npos) continue;
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            double ticks = 0;
            for (int k = 3; k <= 15 && fields >> field; ++k) {
                if (k == 14 || k == 15) ticks += std::stod(field);
            }
            byName[text.substr(open + 1, close - open - 1)] += ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        return byName;
    }
    // Busy CPU seconds so far of the cores the server is pinned to, whoever ran there (user,
    // nice, system, interrupts; not idle or waiting), and the time the hypervisor took from them.
    std::pair<double, double> CoresBusyAndStolenSeconds() const {
        std::ifstream stat("/proc/stat");
        std::string line;
        double busy = 0, stolen = 0;
        while (std::getline(stat, line)) {
            int core = -1;
            unsigned long long user = 0, nice = 0, system = 0, idle = 0, wait = 0, irq = 0, softirq = 0, steal = 0;
            // Reads the core number and the first eight counters of a line; a line that does not
            // yield all nine numbers is passed over. Idle and waiting time are read to get to the
            // counters behind them and stay out of the busy sum.
            if (std::sscanf(line.c_str(), "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &core, &user, &nice, &system,
                            &idle, &wait, &irq, &softirq, &steal) != 9)
                continue;
            if (std::find(cores_.begin(), cores_.end(), core) == cores_.end()) continue;
            busy += static_cast<double>(user + nice + system + irq + softirq);
            stolen += static_cast<double>(steal);
        }
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        return {busy / tick, stolen / tick};
    }
    // The value stands in KiB behind the label. std::stol skips the padding in front of the number
    // and stops at the unit after it. Without such a line, as when the process is gone, the result
    // is 0.
    long RssKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        }
        return 0;
    }

private:
    std::filesystem::path dataDir_;
    std::string serverBinary_;
    std::vector<int> cores_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
};

// One connection: a reader coroutine delivering decoded messages to OnMessage.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Objects must be held by a shared_ptr: the read and write coroutines capture
    // shared_from_this() and so keep the connection alive until they end, even if the scenario
    // lets go of it. There is no locking, so after a connection is created it is used on the
    // thread that runs its io_context.
    explicit Connection(asio::io_context& io) : socket_(io) {}
    // Called on the loop's thread for each decoded message; while it is empty, messages are
    // dropped. Many callbacks capture locals of a coroutine by reference, so those coroutines set
    // it to null before the locals go away. They do that after waking up, not inside the callback,
    // which would destroy the function while it runs.
    std::function<void(const ServerMessage&)> OnMessage;
    // True from a successful connect until Close, a read error or a write error. The coroutines
    // check it to know when to stop, and a scenario that finds it false without having called
    // Close knows the connection was lost.
    bool isOpen = false;

    // source, when not 0, is the last three bytes of the loopback address to connect from
    // (127.x.y.z): each address has its own ephemeral ports.
    asio::awaitable<bool> Open(uint16_t port, uint32_t source = 0) {
        std::error_code error;
        if (source != 0) {
            socket_.open(asio::ip::tcp::v4(), error);
            if (!error) socket_.bind({asio::ip::address_v4(0x7F000000u | (source & 0xFFFFFFu)), 0}, error);
            if (error) co_return false;
        }
        co_await socket_.async_connect({asio::ip::make_address("127.0.0.1"), port},
                                       asio::redirect_error(asio::use_awaitable, error));
        if (error) co_return false;
        // Turns off the joining of small writes. Otherwise a short request could be held back
        // until earlier data is acknowledged, and that delay would be counted as the server's
        // latency.
        socket_.set_option(asio::ip::tcp::no_delay(true));
        isOpen = true;
        // Reading starts as soon as the connection stands and runs detached. The captured
        // shared_ptr keeps the object alive until ReadLoop returns.
        asio::co_spawn(
            socket_.get_executor(), [self = shared_from_this()]() { return self->ReadLoop(); }, asio::detached);
        co_return true;
    }
    void SendBytes(std::vector<uint8_t> frame) {
        // Frames handed over before Open has succeeded or after the connection was closed are
        // dropped without any sign to the caller.
        if (!isOpen) return;
        const bool isIdle = outbox_.empty();
        outbox_.push_back(std::move(frame));
        if (isIdle)
            asio::co_spawn(
                socket_.get_executor(), [self = shared_from_this()]() { return self->WriteLoop(); }, asio::detached);
    }
    template <typename Body>
    void Send(const Body& body) {
        SendBytes(EncodeFrame(body));
    }
    // Closing the socket makes the pending read finish with an error. That ends ReadLoop and
    // releases its reference, and without it the io_context would still have work and its run
    // would not return. Calling it twice does no harm.
    void Close() {
        std::error_code ignored;
        socket_.close(ignored);
        isOpen = false;
    }

private:
    asio::awaitable<void> ReadLoop() {
        // TCP keeps no message borders: one read can bring part of a frame or several frames. The
        // assembler therefore lives across the reads and keeps the unfinished rest.
        FrameAssembler frames(FrameDirection::ServerMessage);
        std::vector<uint8_t> buffer(16384), packet;
        std::error_code error;
        while (isOpen) {
            const std::size_t got = co_await socket_.async_read_some(asio::buffer(buffer),
                                                                     asio::redirect_error(asio::use_awaitable, error));
            // Covers the server closing its side as well as a local Close, since both finish the
            // read with an error.
            if (error) break;
            frames.Append(std::span(buffer.data(), got));
            // Takes out the complete frames before reading again. Without the inner loop, the
            // second of two frames that came in one read would wait for the next bytes from the
            // server, and its measured latency would include that wait.
            while (frames.Next(packet) == FrameStatus::Frame) {
                if (OnMessage) OnMessage(DecodeServerMessage(packet));
            }
        }
        isOpen = false;
    }
    asio::awaitable<void> WriteLoop() {
        std::error_code error;
        while (!outbox_.empty() && isOpen) {
            // The queued frames are joined into one buffer, so requests that piled up go out in a
            // single write. The buffer is a local of this coroutine and stays valid across the
            // await, while new frames can enter the emptied outbox.
            std::vector<uint8_t> batch;
            for (auto& frame : outbox_) batch.insert(batch.end(), frame.begin(), frame.end());
            outbox_.clear();
            co_await asio::async_write(socket_, asio::buffer(batch), asio::redirect_error(asio::use_awaitable, error));
            if (error) isOpen = false;
        }
    }
    asio::ip::tcp::socket socket_;
    std::deque<std::vector<uint8_t>> outbox_;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// What a later token sign-in needs: the user's number and the password hash from registration as
// hexadecimal text. An id of 0 with an empty token means that registration brought no account.
struct Account {
    int32_t id = 0;
    std::u16string token;
};

// What else ran on the server's cores while it was measured: other processes of the machine
// (its cores are not reserved for it) and the hypervisor's steal.
std::string Neighbours(const ServerUnderTest& server, std::pair<double, double> start, double serverPercent,
                       double seconds) {
    // Percentages are of one core, so two cores can reach 200. If the cores' busy time grew from
    // 100 to 112 seconds in 10 seconds, that is 120 %; with 90 % of it the server's own, 30 % goes
    // to others. The readings are taken at slightly different moments and the difference can fall
    // just below zero, hence the floor of 0.
    const auto [busy, stolen] = server.CoresBusyAndStolenSeconds();
    const double others = std::max(0.0, (busy - start.first) / seconds * 100 - serverPercent);
    char text[120];
    std::snprintf(text, sizeof text, ", others on its cores %.0f%%, stolen %.0f%%", others,
                  (stolen - start.second) / seconds * 100);
    return text;
}

// The server's threads' CPU since start, by name (" lettrix-net-1 64% ..."), those of 1 % or more.
std::string ThreadsCpu(const ServerUnderTest& server, const std::map<std::string, double>& start, double seconds) {
    std::string text;
    for (const auto& [name, total] : server.ThreadCpuSeconds()) {
        // A name missing from the first reading belongs to threads started since, so its whole
        // time counts. The percentage is cut to a whole number, and each entry begins with a space
        // because callers append the text directly behind a colon.
        const auto before = start.find(name);
        const double percent = (total - (before == start.end() ? 0 : before->second)) / seconds * 100;
        if (percent >= 1) text += " " + name + " " + std::to_string(static_cast<int>(percent)) + "%";
    }
    return text;
}

// One event loop and the helpers its coroutines share. A single thread runs each loop, so the
// coroutines of a scenario can change common counters and lists without locks. A scenario spawns
// its main coroutine and then calls Run, which returns when no work is left. An open connection
// has a read pending and counts as work, so scenarios must close what they opened.
class LoadGen {
public:
    LoadGen(const Options& options, uint16_t port) : options_(options), port_(port) {}
    LoadGen(const LoadGen&) = delete;

    asio::io_context io;

    // Runs the loop until its work is done: sleeping in epoll between events, or with --spin polling.
    void Run() {
        if (!options_.spin) {
            io.run();
            return;
        }
        // poll runs what is ready and returns without sleeping. Once it finds no outstanding work
        // it marks the context as stopped, which ends this loop; until then the thread keeps its
        // core busy.
        while (!io.stopped()) {
            const auto start = Clock::now();
            io.poll();
            const auto pass = Clock::now() - start;
            // A pass is counted by its start time. The window defaults to the far future, so
            // nothing is recorded unless the scenario has set it before Run.
            if (start >= watchFrom && start < watchUntil) {
                longestPass = std::max(longestPass, pass);
                if (pass >= 2ms) slowPasses.push_back({start - watchFrom, pass});
            }
        }
    }
    // Spinning: the longest pass over the ready handlers inside [watchFrom, watchUntil), and those
    // that took 2 ms or more. An echo that arrives during a pass waits for its end, so a long
    // pass is latency the generator adds itself.
    Clock::time_point watchFrom = Clock::time_point::max(), watchUntil = Clock::time_point::max();
    Clock::duration longestPass{};
    // Where a slow pass lies in the window, so that with --trace it can be held against the slow
    // echoes, whose times are also counted from the window's start.
    std::vector<std::pair<Clock::duration, Clock::duration>> slowPasses;  // (into the window, length)

    // Opens a connection and registers it automatically; the account it got.
    asio::awaitable<std::pair<ConnectionPtr, Account>> Register(Latencies* latencies = nullptr, uint16_t port = 0) {
        // Sends the registration request and waits for up to 10 seconds. A failed connect gives a
        // null connection, which callers must check. A timeout still gives the open connection,
        // with whatever account data had arrived by then, possibly an id of 0.
        auto connection = std::make_shared<Connection>(io);
        if (!co_await connection->Open(port != 0 ? port : port_)) co_return std::pair{nullptr, Account{}};
        auto account = std::make_shared<Account>();
        // The timer serves as an event, not a clock: the callback cancels it to wake the
        // coroutine. The deadline is set after the send. An answer cannot slip in before the wait
        // begins, because the callback runs on the same thread and this coroutine does not suspend
        // in between.
        asio::steady_timer done(io, Clock::time_point::max());
        connection->OnMessage = [&, account](const ServerMessage& message) {
            // This message brings the account data but does not end the wait. The UserInfoMessage
            // does, so the measured time runs up to that one.
            if (const auto* registered = std::get_if<AutoregMessage>(&message)) {
                account->id = registered->userID;
                account->token = HexBin::encode(std::span<const uint8_t>(registered->passwordHash));
            }
            if (std::holds_alternative<UserInfoMessage>(message)) done.cancel();
        };
        const auto sent = Clock::now();
        connection->Send(AutoregRequest{3, u"ru"});
        std::error_code error;
        done.expires_after(10s);
        co_await done.async_wait(asio::redirect_error(asio::use_awaitable, error));
        // A wait ended by cancel() reports operation_aborted, which here means the answer came. A
        // timer that ran out reports no error. Registrations without an answer therefore leave no
        // sample.
        if (latencies && error == asio::error::operation_aborted) latencies->Add(Clock::now() - sent);
        // The callback refers to the timer in this coroutine's frame, which is about to go.
        // Messages that arrive before the caller installs its own callback are ignored.
        connection->OnMessage = nullptr;
        co_return std::pair{connection, *account};
    }

    // Runs body for every k in [0, count) with at most parallel at once.
    asio::awaitable<void> ForEach(int count, int parallel, std::function<asio::awaitable<void>(int)> body) {
        // These counters and the timer are used by reference in the spawned coroutines. The loop
        // goes on while any of them is running, and that is also what keeps this frame alive for
        // them.
        int next = 0, running = 0;
        asio::steady_timer slot(io, Clock::time_point::max());
        // Fills the free places, then sleeps until a body ends and cancels the timer. With count 5
        // and parallel 2, bodies 0 and 1 start; when one ends, running drops to 1 and body 2 takes
        // its place. With nothing left to start, the loop still waits for running to reach 0.
        while (next < count || running > 0) {
            while (next < count && running < parallel) {
                ++running;
                // The number is captured by value as the coroutine is created. Reading next later,
                // through the reference, would give several bodies the same number.
                asio::co_spawn(
                    io,
                    [&, k = next++]() -> asio::awaitable<void> {
                        co_await body(k);
                        --running;
                        slot.cancel();
                    },
                    asio::detached);
            }
            std::error_code error;
            slot.expires_at(Clock::time_point::max());
            co_await slot.async_wait(asio::redirect_error(asio::use_awaitable, error));
        }
    }

    const Options& options_;
    uint16_t port_;
    // Result lines, which main prints after the scenario has returned. The token sign-in and the
    // moves scenarios print their own output, as they work with loops of their own.
    std::vector<std::string> report;
};

// Suspends the calling coroutine and leaves the loop free for the others. A duration of zero or
// less ends at once, so callers may pass the time left until a moment that might already have
// passed.
asio::awaitable<void> Sleep(asio::io_context& io, Clock::duration d) {
    asio::steady_timer timer(io, d);
    std::error_code error;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
}

// Each session sends a request and waits for its answer, again and again, until the end.
asio::awaitable<void> PingLoop(LoadGen& gen, ConnectionPtr connection, Clock::time_point end, Clock::duration period,
                               Latencies& latencies, std::mt19937& random) {
    // The send time is shared with the callback, which stays installed on the connection after
    // this coroutine has ended. The latency list is held by reference and must outlive the
    // connection. A sample runs from the latest ping, so the period has to be longer than a round
    // trip for it to belong to its own request.
    auto sent = std::make_shared<Clock::time_point>();
    connection->OnMessage = [sent, &latencies](const ServerMessage& message) {
        if (std::holds_alternative<PingMessage>(message)) latencies.Add(Clock::now() - *sent);
    };
    // A random start within one period keeps the sessions out of step. With a period of 8 seconds
    // each waits between 0 and 8000 ms first; otherwise thousands of pings would arrive together
    // every 8 seconds and measure the burst.
    co_await Sleep(gen.io, std::chrono::milliseconds(
                               std::uniform_int_distribution<int>(0, static_cast<int>(period / 1ms))(random)));
    // A new ping goes out each period whether or not the last one was answered, so a slow server
    // is not spared load.
    while (Clock::now() < end && connection->isOpen) {
        *sent = Clock::now();
        connection->Send(PingRequest{});
        co_await Sleep(gen.io, period);
    }
}

void Idle(LoadGen& gen, ServerUnderTest* server) {
    std::vector<ConnectionPtr> connections(static_cast<std::size_t>(gen.options_.sessions));
    Latencies registration, pings;
    std::mt19937 random(1);
    // Read before the first connection, so that the growth after sign-up divided by the sessions
    // held gives the memory per session. Without a server of our own the figures are 0.
    const long rssBefore = server ? server->RssKiB() : 0;
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            // Up to 200 registrations run at once. The connections are stored by number; a failed
            // one leaves a null entry, which the loops below skip.
            co_await gen.ForEach(gen.options_.sessions, 200, [&](int k) -> asio::awaitable<void> {
                auto [connection, account] = co_await gen.Register(&registration);
                connections[static_cast<std::size_t>(k)] = connection;
            });
            // Read after the last sign-up and before the first ping, so it shows what sessions
            // cost at rest.
            const long rssHeld = server ? server->RssKiB() : 0;
            const double cpuStart = server ? server->CpuSeconds() : 0;
            const auto start = Clock::now();
            const auto end = start + std::chrono::seconds(gen.options_.seconds);
            int held = 0;
            for (auto& connection : connections) {
                if (!connection || !connection->isOpen) continue;
                ++held;
                asio::co_spawn(gen.io, PingLoop(gen, connection, end, 8s, pings, random), asio::detached);
            }
            // The extra half second lets the answers to the last pings arrive before the
            // connections are closed. The CPU share is taken over the time that really passed,
            // this half second included.
            co_await Sleep(gen.io, end - Clock::now() + 500ms);
            const double cpu =
                server ? (server->CpuSeconds() - cpuStart) / std::chrono::duration<double>(Clock::now() - start).count()
                       : 0;
            int stillOpen = 0;
            // Counts the connections that are still open, before this coroutine closes them
            // itself, so the difference to the number held is the sessions lost during the run.
            for (auto& connection : connections) stillOpen += connection && connection->isOpen;
            char line[400];
            std::snprintf(line, sizeof line,
                          "idle: %d sessions signed in, %d held to the end; server RSS %.1f MB (%.1f KB per session); "
                          "CPU %.1f%% of one core; ping %s; registration %s",
                          held, stillOpen, static_cast<double>(rssHeld) / 1024.0,
                          held ? static_cast<double>(rssHeld - rssBefore) / held : 0.0, cpu * 100,
                          pings.Summary().c_str(), registration.Summary().c_str());
            gen.report.push_back(line);
            // Closing ends the read loops. Run returns when the ping coroutines have woken from
            // their last sleep as well, which can take up to one more period.
            for (auto& connection : connections) {
                if (connection) connection->Close();
            }
        },
        asio::detached);
    gen.Run();
}

// Registrations as fast as the server takes them, from many connections at once.
void Autoreg(LoadGen& gen, ServerUnderTest* server) {
    Latencies latencies;
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            const double cpuStart = server ? server->CpuSeconds() : 0;
            const auto start = Clock::now();
            // Keeps 64 registrations in flight until the requested number is through, so the run's
            // length follows from --sessions and the server's speed. The rate counts answered
            // registrations, while the elapsed time also contains failed and timed-out ones.
            co_await gen.ForEach(gen.options_.sessions, 64, [&](int) -> asio::awaitable<void> {
                auto [connection, account] = co_await gen.Register(&latencies);
                if (connection) connection->Close();
            });
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            char line[300];
            std::snprintf(line, sizeof line,
                          "autoreg: %.0f registrations per second (durable before the answer); %s; server CPU %.0f%%",
                          static_cast<double>(latencies.Count()) / seconds, latencies.Summary().c_str(),
                          server ? (server->CpuSeconds() - cpuStart) / seconds * 100 : 0);
            gen.report.push_back(line);
        },
        asio::detached);
    gen.Run();
}

// Token sign-ins in a burst: each of the connections signs in again and again.
void HashSignIn(const Options& options, uint16_t port, ServerUnderTest* server) {
    const int connections = std::min(options.sessions, 1000);
    std::vector<Account> accounts(static_cast<std::size_t>(connections));
    {
        // A separate loop prepares the accounts and is gone before the measurement starts, so
        // registrations and their connections do not mix with the sign-ins.
        LoadGen gen(options, port);
        asio::co_spawn(
            gen.io,
            [&]() -> asio::awaitable<void> {
                co_await gen.ForEach(connections, 64, [&](int k) -> asio::awaitable<void> {
                    auto [connection, account] = co_await gen.Register();
                    accounts[static_cast<std::size_t>(k)] = account;
                    if (connection) connection->Close();
                });
            },
            asio::detached);
        gen.Run();
    }
    // The sign-ins come from several threads, each with its own loop and its share of the
    // accounts: one loop opening, signing in and closing connections is the limit near 12,000
    // a second.
    const int threads = std::min(
        connections, options.generatorThreads > 0 ? options.generatorThreads : std::clamp(connections / 32, 1, 6));
    // One per thread. A thread writes to its own entry, and the sums are made after the join, so
    // no atomics are needed.
    struct Share {
        Latencies latencies;
        uint64_t signIns = 0;
        uint64_t connects = 0;
    };
    constexpr uint64_t sourceAddresses = 64;
    std::vector<Share> shares(static_cast<std::size_t>(threads));
    const std::map<std::string, double> threadsStart =
        server ? server->ThreadCpuSeconds() : std::map<std::string, double>{};
    const double cpuStart = server ? server->CpuSeconds() : 0;
    const std::pair<double, double> coresStart = server ? server->CoresBusyAndStolenSeconds() : std::pair{0.0, 0.0};
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            LoadGen gen(options, port);
            Share& share = shares[static_cast<std::size_t>(t)];
            // Shares out the accounts with the remainder going to the first threads: 100
            // connections on 3 threads make 34, 33 and 33.
            const int mine = connections / threads + (t < connections % threads ? 1 : 0);
            asio::co_spawn(
                gen.io,
                [&]() -> asio::awaitable<void> {
                    // Each sign-in on a new connection, as an app does after it reconnects.
                    co_await gen.ForEach(mine, mine, [&](int k) -> asio::awaitable<void> {
                        // The accounts are dealt out in turn, so no two threads use the same one:
                        // with 3 threads, thread 1 gets accounts 1, 4, 7 and so on.
                        const Account account = accounts[static_cast<std::size_t>(t + k * threads)];
                        while (Clock::now() < end) {
                            auto connection = std::make_shared<Connection>(gen.io);
                            // The clock starts before the connect, so a sample covers the TCP
                            // handshake, the request and the answer.
                            const auto sent = Clock::now();
                            // From 64 loopback addresses in turn: from one, the 28,000 ephemeral
                            // ports, each held in TIME_WAIT after its close, make connect() itself
                            // the limit at about 15,000 new connections a second.
                            const uint32_t source = 2 + static_cast<uint32_t>(share.connects++ % sourceAddresses);
                            // A failed connect ends the sign-ins of this account for the rest of
                            // the run; the other accounts go on.
                            if (!co_await connection->Open(gen.port_, source)) co_return;
                            asio::steady_timer answered(gen.io, Clock::time_point::max());
                            connection->OnMessage = [&, sent](const ServerMessage& message) {
                                if (std::holds_alternative<UserInfoMessage>(message)) {
                                    share.latencies.Add(Clock::now() - sent);
                                    ++share.signIns;
                                    answered.cancel();
                                }
                            };
                            connection->Send(AuthByHashRequest{account.token, account.id, u"x"});
                            std::error_code error;
                            // Without an answer in 5 seconds the attempt is given up. It leaves
                            // neither a sample nor a count, and the account tries again on a new
                            // connection.
                            answered.expires_after(5s);
                            co_await answered.async_wait(asio::redirect_error(asio::use_awaitable, error));
                            // The callback holds a reference to the timer of this round, so it is
                            // removed before the round's locals are destroyed.
                            connection->OnMessage = nullptr;
                            connection->Close();
                        }
                    });
                },
                asio::detached);
            gen.Run();
        });
    }
    // The shares may be read only after this. The time below is taken after the join, so it
    // includes the attempts that were still under way at the end of the window.
    for (std::thread& thread : running) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Latencies latencies;
    uint64_t signIns = 0;
    for (const Share& share : shares) {
        latencies.Merge(share.latencies);
        signIns += share.signIns;
    }
    const double cpu = server ? (server->CpuSeconds() - cpuStart) / seconds * 100 : 0;
    const std::string neighbours = server ? Neighbours(*server, coresStart, cpu, seconds) : std::string();
    const std::string threadsCpu = server ? ThreadsCpu(*server, threadsStart, seconds) : std::string();
    char line[400];
    std::snprintf(line, sizeof line,
                  "token sign-in: %.0f per second, each on a new connection, %d at once from %d threads; connect to "
                  "answer %s; server CPU %.0f%%%s",
                  static_cast<double>(signIns) / seconds, connections, threads, latencies.Summary().c_str(), cpu,
                  neighbours.c_str());
    std::cout << line << "\n";
    if (!threadsCpu.empty()) std::cout << "server threads' CPU:" << threadsCpu << "\n";
}

// A table's player: keeps the board, answers each echo at once with a word found quickly (or a skip).
struct TablePlayer {
    ConnectionPtr connection;
    Account account;
    // Empty until the first game starts, after which it follows the moves the server reports.
    // Choosing a move reads it, so that has to wait for the FindGameMessage.
    std::optional<Board> board;
    // The words no longer allowed in the current game: the starting word and each word played
    // since. It is built anew at each game's start.
    std::vector<std::u16string> used;
    int32_t tableID = 0;
    Clock::time_point sentAt{};
    // Tells the answer to our own request from a move the server made for us, such as a forced
    // skip. sentAt has a meaning only while this is set.
    bool isWaitingForEcho = false;
    uint64_t turn = 0;  // counts the events that make a scheduled answer stale
    // Several nodes: the other player of the table, on another node, and which of the two invites.
    int32_t partnerId = 0;
    bool isInviter = false;
    bool isFirstSeat = false;  // moved first in the current game
};

// One shard's results. The shard's own thread fills them in, and Moves adds them up after joining
// the threads.
struct MovesResult {
    Latencies latencies;
    // The same echoes by the server's network thread that holds the table (its number modulo
    // the thread count), to tell one thread's tail from the whole server's.
    std::vector<Latencies> byServerThread;
    // An echo that took 5 ms or more: milliseconds into the window, its latency and the table.
    // Collected only when --trace is given.
    struct Slow {
        double at, ms;
        int32_t table;
    };
    // Per 250 ms from 20 s before the window: the echoes, game ends and game starts received.
    std::array<std::array<uint32_t, 3>, 200> timeline{};
    std::vector<Slow> slow;
    uint64_t moves = 0, botMoves = 0, games = 0, rejected = 0;
};

// Seconds over which the tables' first searches are spread (--start-spread; by default only paced
// tables of one node are spread).
double StartSpread(const Options& options, bool isSplit, bool againstBots) {
    // A value given on the command line, 0 included, wins over the default, which is why "not
    // given" is a negative number.
    if (options.startSpread >= 0) return options.startSpread;
    return options.rate > 0 && !isSplit && !againstBots ? defaultStartSpreadSeconds : 0.0;
}

// One thread's share of the tables, on its own io_context; the measured window is common.
// With several nodes (ports) each table's two players sign up on different nodes, become friends,
// and the first invites the second to play; after every game both ask for a rematch at the same
// table, so the table stays split between the nodes (matchmaking would pair players on their own
// node first).
void MovesShard(LoadGen& gen, const Dictionary& dictionary, int players, int totalTables, bool againstBots,
                Clock::time_point measureFrom, Clock::time_point measureUntil, MovesResult& result,
                const std::vector<uint16_t>& ports, int shard) {
    const bool isSplit = ports.size() > 1 && !againstBots;
    std::vector<std::shared_ptr<TablePlayer>> all(static_cast<std::size_t>(players));
    Latencies& latencies = result.latencies;
    uint64_t& moves = result.moves;
    uint64_t& botMoves = result.botMoves;
    uint64_t& games = result.games;
    uint64_t& rejected = result.rejected;
    // The mean pause before a move. The rate is meant for the whole run, so it is divided among
    // the tables of all shards, not just this one's: 1000 tables aiming at 500 moves a second need
    // one move per table every 2 seconds. Without a rate the pause is zero and answers go out at
    // once.
    const Clock::duration thinkTime = gen.options_.rate > 0
                                          ? std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(totalTables / gen.options_.rate))
                                          : Clock::duration::zero();
    // Seeded from the number of players, so a run with the same settings draws the same series of
    // pauses.
    std::mt19937 thinkRandom(static_cast<unsigned>(players));
    // Chooses and sends one move. Between human players it takes the first word the search finds
    // and tests it with the server's own CheckMove; without an accepted word it sends a skip, row
    // and column -1 with the word "...". Against computer players there is no search and each turn
    // is a skip, which keeps the generator's own work small.
    const auto play = [&](TablePlayer& player) {
        std::optional<FoundMove> found;
        if (!againstBots) found = FirstMove(dictionary.Tries().Forward(), *player.board, player.used);
        // Taken after the search, so the generator's own thinking is not counted as latency.
        player.sentAt = Clock::now();
        player.isWaitingForEcho = true;
        if (found && CheckMove(*player.board, player.used, dictionary.MainWords(), found->r, found->x, found->c,
                               found->word) == MoveVerdict::Accepted) {
            player.connection->Send(PlayerMoveRequest{found->r, found->x, found->c, found->word, 0, 0, player.tableID});
        } else {
            player.connection->Send(
                PlayerMoveRequest{-1, -1, u' ', u"...", againstBots ? uint8_t{1} : uint8_t{0}, 0, player.tableID});
        }
    };
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            co_await gen.ForEach(players, 200, [&](int k) -> asio::awaitable<void> {
                // Player k sits at the shard's table k / 2; its two seats on neighbouring nodes.
                const uint16_t port =
                    isSplit ? ports[static_cast<std::size_t>(shard + k / 2 + k % 2) % ports.size()] : 0;
                // For port 0 Register falls back to the loop's own port. In split mode, with two
                // nodes and shard 0, players 0 and 1 sign up on nodes 0 and 1, and players 2 and 3
                // on nodes 1 and 0, so each node gets equal numbers of inviting and invited
                // players.
                auto [connection, account] = co_await gen.Register(nullptr, port);
                auto player = std::make_shared<TablePlayer>();
                player->connection = connection;
                player->account = account;
                all[static_cast<std::size_t>(k)] = player;
            });
            if (isSplit) {
                // Neighbours in the list form a table, and the even one invites. A pair with a
                // missing player is left out: partnerId stays 0 and no invitation is sent.
                for (std::size_t k = 0; k + 1 < all.size(); k += 2) {
                    if (!all[k] || !all[k + 1]) continue;
                    all[k]->partnerId = all[k + 1]->account.id;
                    all[k]->isInviter = true;
                    all[k + 1]->partnerId = all[k]->account.id;
                }
            }
            for (auto& shared : all) {
                if (!shared || !shared->connection) continue;
                // A plain pointer is enough, as the list owns the players until Run has returned.
                // A shared_ptr in the callback would close a circle from player to connection to
                // callback to player, and none of them would be freed.
                TablePlayer* player = shared.get();
                const auto invite = [player] {
                    player->connection->Send(PlayWithFriendRequest{
                        player->partnerId, static_cast<uint8_t>(PlayInvite::Action::Request), 5, 2});
                };
                // An invitation that found the friend still at the last table is sent again shortly.
                const auto inviteLater = [&gen, player, invite] {
                    // The handler holds the timer's own shared_ptr. A timer that was just a local
                    // here would be destroyed on return, and its wait would be cancelled.
                    auto timer = std::make_shared<asio::steady_timer>(gen.io, 200ms);
                    timer->async_wait([timer, player, invite](const std::error_code& error) {
                        if (!error && player->connection->isOpen) invite();
                    });
                };
                player->connection->OnMessage = [&, player, invite, inviteLater](const ServerMessage& message) {
                    // Each incoming message moves the counter on, so an answer scheduled before it
                    // sees a different number and is not sent.
                    ++player->turn;
                    {
                        // Whole quarter seconds since 20 seconds before the window: a message at
                        // the window's first moment gives 20 s / 250 ms = bin 80. The 200 bins
                        // reach to 30 seconds into the window; later messages are not entered.
                        const auto bin = (Clock::now() - measureFrom + 20s) / 250ms;
                        const int kind = std::holds_alternative<PlayerMoveMessage>(message) ? 0
                                         : std::holds_alternative<EndGameMessage>(message)  ? 1
                                         : std::holds_alternative<FindGameMessage>(message) ? 2
                                                                                            : -1;
                        if (kind >= 0 && bin >= 0 && bin < 200)
                            ++result.timeline[static_cast<std::size_t>(bin)][static_cast<std::size_t>(kind)];
                    }
                    if (const auto* start = std::get_if<FindGameMessage>(&message)) {
                        player->tableID = start->tableID;
                        player->board = EmptyBoard();
                        // The message lists the letters row by row. WireRow turns a row of the
                        // message into the board's row, and the moves in PlayerMoveMessage are
                        // applied with board rows, so the conversion is needed here and not there.
                        for (int y = 0; y < boardSide; ++y) {
                            for (int x = 0; x < boardSide; ++x)
                                (*player->board)[static_cast<std::size_t>(LettrixGame::WireRow(y))]
                                                [static_cast<std::size_t>(x)] =
                                                    start->letters[static_cast<std::size_t>(y * boardSide + x)];
                        }
                        // The word standing in row 2 at the start counts as used, so it heads the
                        // list that the search and the check receive.
                        player->used = {std::u16string((*player->board)[2].begin(), (*player->board)[2].end())};
                        player->isFirstSeat = start->cheyHod == 0;
                        // Zero means this player moves first. The opening move goes out at once
                        // even in a paced run; the pauses apply to the moves that follow an
                        // opponent's.
                        if (start->cheyHod == 0) play(*player);
                    } else if (const auto* move = std::get_if<PlayerMoveMessage>(&message)) {
                        // A skip leaves the board and the used words as they are. Our own moves
                        // are entered here too, when the server reports them and not when they are
                        // sent, so both players' boards follow the server's order and a refused
                        // move leaves no trace.
                        if (move->word != u"...") {
                            (*player->board)[static_cast<std::size_t>(move->row)]
                                            [static_cast<std::size_t>(move->column)] = move->c;
                            player->used.push_back(move->word);
                        }
                        // A mover of 0 is this player. If no request is open, the server moved on
                        // its own, and there is no latency to record.
                        if (move->mover == 0 && player->isWaitingForEcho) {
                            player->isWaitingForEcho = false;
                            // The time of the echo decides whether it belongs to the window; the
                            // request may have been sent shortly before it began.
                            if (Clock::now() >= measureFrom && Clock::now() < measureUntil) {
                                const auto took = Clock::now() - player->sentAt;
                                latencies.Add(took);
                                if (took >= 5ms && !gen.options_.trace.empty())
                                    result.slow.push_back(
                                        {std::chrono::duration<double, std::milli>(Clock::now() - measureFrom).count(),
                                         std::chrono::duration<double, std::milli>(took).count(), player->tableID});
                                if (!result.byServerThread.empty() && player->tableID > 0)
                                    result
                                        .byServerThread[static_cast<std::size_t>(player->tableID) %
                                                        result.byServerThread.size()]
                                        .Add(took);
                            }
                        }
                        if (Clock::now() >= measureFrom && Clock::now() < measureUntil) {
                            if (againstBots && move->mover == 1) ++botMoves;
                            // Both players of a human table are ours and both receive each move,
                            // so counting the mover's own echo counts it once. At a computer
                            // player's table there is one client, so the moves of both sides are
                            // counted there.
                            if (move->mover == 0 || againstBots) ++moves;
                        }
                        // The opponent has moved, so it is this player's turn.
                        if (move->mover == 1) {
                            if (thinkTime == Clock::duration::zero()) {
                                play(*player);
                            } else {
                                // Paced: the table's moves follow each other at the aimed rate on average.
                                // Each pause is drawn from 0.5 to 1.5 times the mean, as people think for
                                // different times; a fixed pause keeps tables that started together in step,
                                // so their moves would arrive as one burst every pause.
                                const auto pause = std::chrono::duration_cast<Clock::duration>(
                                    thinkTime * std::uniform_real_distribution<double>(0.5, 1.5)(thinkRandom));
                                auto timer = std::make_shared<asio::steady_timer>(gen.io, pause);
                                // The counter is moved on once more and the new value kept with
                                // the timer. Any later message makes the two differ, and the
                                // handler then does nothing, so a move chosen for an earlier
                                // position is not sent into a new one.
                                const uint64_t turn = ++player->turn;
                                timer->async_wait([timer, player, turn, &play](const std::error_code& error) {
                                    // Only if nothing happened at the table meanwhile (a new game, a forced skip).
                                    if (!error && player->connection->isOpen && player->turn == turn) play(*player);
                                });
                            }
                        }
                    } else if (std::holds_alternative<CheckWordMessage>(message)) {
                        // The server refused the word. The player skips instead, since otherwise
                        // the table would stand still. The waiting flag is cleared first, so the
                        // echo of this skip is not recorded as a move's latency.
                        ++rejected;
                        player->isWaitingForEcho = false;
                        player->connection->Send(PlayerMoveRequest{-1, -1, u' ', u"...", 0, 0, player->tableID});
                    } else if (std::holds_alternative<EndGameMessage>(message)) {
                        // Each game once, by the first player of a table of two of ours.
                        const bool isCounter = againstBots || player->isInviter || (!isSplit && player->isFirstSeat);
                        if (isCounter && Clock::now() >= measureFrom && Clock::now() < measureUntil) ++games;
                        // A move still open when the game ends may get no echo. Clearing the flag
                        // keeps the first move of the next game from being taken for its answer.
                        player->isWaitingForEcho = false;
                        // Split tables ask for a rematch, which keeps the two players together.
                        // The others go back to matchmaking and may meet someone else.
                        if (isSplit) player->connection->Send(UserWantRevengeRequest{5});
                        else player->connection->Send(FindGameRequest{5, 2});
                    } else if (const auto* offer = std::get_if<InviteFriendMessage>(&message)) {
                        using Status = FriendInvite::Status;
                        // A split pair goes through these steps: the inviter asks for friendship,
                        // the other accepts, the news that they are friends makes the inviter ask
                        // for a game, and the other accepts that too. The game's start then
                        // arrives as a FindGameMessage, as with matchmaking.
                        if (!player->isInviter && offer->status == static_cast<int8_t>(Status::YouInvitedByThisPerson))
                            player->connection->Send(
                                InviteFriendRequest{offer->userID, static_cast<uint8_t>(FriendInvite::Action::Accept)});
                        if (player->isInviter && offer->status == static_cast<int8_t>(Status::YouAreFriends)) invite();
                    } else if (const auto* asked = std::get_if<PlayWithFriendMessage>(&message)) {
                        using Action = PlayInvite::Action;
                        if (!player->isInviter && asked->action == static_cast<uint8_t>(Action::Request)) {
                            player->connection->Send(
                                PlayWithFriendRequest{asked->userID, static_cast<uint8_t>(Action::Accept), 5, 2});
                        } else if (player->isInviter && asked->action != static_cast<uint8_t>(Action::Accept)) {
                            inviteLater();
                        }
                    } else if (std::holds_alternative<NoRepeatGameMessage>(message)) {
                        // No rematch came about. One side alone starts over with an invitation, so
                        // the two do not invite each other at the same time.
                        if (player->isInviter) inviteLater();
                    }
                };
            }
            // Paced tables start spread over a few seconds: started together, the tables keep
            // ending and forming in waves (games of about the same length), as players who come
            // and go at their own moments never do.
            const double spread = StartSpread(gen.options_, isSplit, againstBots);
            // A generator of its own with another seed, so the start times do not repeat the
            // series used for the pauses.
            std::mt19937 startRandom(static_cast<unsigned>(players) + 7u);
            for (auto& player : all) {
                if (!player || !player->connection) continue;
                if (!isSplit && spread > 0) {
                    auto timer = std::make_shared<asio::steady_timer>(
                        gen.io, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                    std::uniform_real_distribution<double>(0, spread)(startRandom))));
                    timer->async_wait([timer, connection = player->connection](const std::error_code& error) {
                        if (!error && connection->isOpen) connection->Send(FindGameRequest{5, 2});
                    });
                } else if (!isSplit) player->connection->Send(FindGameRequest{5, 2});
                else if (player->isInviter && player->partnerId != 0)
                    player->connection->Send(
                        InviteFriendRequest{player->partnerId, static_cast<uint8_t>(FriendInvite::Action::Invite)});
            }
            // Keeps the tables playing to the end of the window. Closing the connections then lets
            // Run finish; pauses still pending end by themselves, and their handlers find the
            // connection closed.
            co_await Sleep(gen.io, measureUntil - Clock::now());
            for (auto& player : all) {
                if (player && player->connection) player->connection->Close();
            }
        },
        asio::detached);
    gen.Run();
}

// CPU seconds (user + system) so far of a process and its children (PostgreSQL's backends).
double ProcessTreeCpuSeconds(pid_t root) {
    double total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // The entries of /proc that consist of digits are processes; the rest are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // A process can end between the listing and the reading, which leaves an empty text.
        if (text.rfind(')') == std::string::npos) continue;
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        long parent = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k == 4) parent = std::stol(field);
            if (k == 14 || k == 15) ticks += std::stod(field);
        }
        // Takes the process itself and its direct children, not their children. That is enough for
        // PostgreSQL, whose main process starts the backends itself. A child that has ended is no
        // longer listed, so its time is missing from later sums.
        if (std::stol(name) == root || parent == root) total += ticks;
    }
    return total / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Moves(const Options& options, const std::vector<uint16_t>& ports, const std::vector<ServerUnderTest*>& servers,
           pid_t postgres, bool againstBots) {
    // Shared by the shards' threads as a const object. It is loaded before the window is fixed, so
    // the loading does not use up the time planned for sign-up.
    const Dictionary dictionary(LettrixGame::ContentDir());
    ServerUnderTest* server = servers.empty() ? nullptr : servers[0];
    const uint16_t port = ports[0];
    const int tables = options.sessions;
    const int players = againstBots ? tables : tables * 2;
    // 1000 human tables are 2000 players and get 4 loops; from 3000 players on the default stays
    // at 6.
    const int shards = options.generatorThreads > 0 ? options.generatorThreads : std::clamp(players / 500, 1, 6);
    const bool isSplit = ports.size() > 1 && !againstBots;
    // Sign-up takes a while for thousands of players; the window starts after it.
    // ... and after the spread of the first searches.
    const double startSpread = StartSpread(options, isSplit, againstBots);
    // Fixed before the threads start, so the shards share one window. For 2000 players it opens
    // after 3000 + 2 * 2000 = 7000 ms, plus the start spread, 6 seconds by default in a paced run
    // on one node.
    const auto measureFrom = Clock::now() + std::chrono::milliseconds(3000 + players * 2) +
                             std::chrono::milliseconds(static_cast<int>(startSpread * 1000));
    const auto measureUntil = measureFrom + std::chrono::seconds(options.seconds);
    std::vector<std::unique_ptr<LoadGen>> gens;
    std::vector<MovesResult> results(static_cast<std::size_t>(shards));
    std::vector<std::thread> threads;
    double cpuStart = 0;
    for (int k = 0; k < shards; ++k) {
        gens.push_back(std::make_unique<LoadGen>(options, port));
        // Set before the thread is created, since Run reads both without a lock.
        gens.back()->watchFrom = measureFrom;
        gens.back()->watchUntil = measureUntil;
        // Table numbers can be matched to network threads for one known server alone. With several
        // nodes, or a server given by its port, the list stays empty and the split by thread is
        // not printed.
        if (servers.size() == 1)
            results[static_cast<std::size_t>(k)].byServerThread.resize(static_cast<std::size_t>(
                options.threads > 0 ? options.threads : static_cast<int>(options.cores.size())));
        // Split tables keep both players in one shard.
        const int share = isSplit ? 2 * (tables / shards + (k < tables % shards ? 1 : 0))
                                  : players / shards + (k < players % shards ? 1 : 0);
        // The thread gets its loop itself, not a place in gens: the next push_back may move the
        // vector's elements (leaving null behind) while the thread is still starting.
        threads.emplace_back([&, gen = gens.back().get(), k, share] {
            MovesShard(*gen, dictionary, share, tables, againstBots, measureFrom, measureUntil,
                       results[static_cast<std::size_t>(k)], ports, k);
        });
    }
    // This thread takes no part in the load. It sleeps to the window's two ends and reads the
    // counters there, so the CPU figures cover the same span as the latencies.
    std::this_thread::sleep_until(measureFrom);
    std::pair<double, double> coresStart{};
    std::map<std::string, double> threadsStart;
    if (server) {
        threadsStart = server->ThreadCpuSeconds();
        cpuStart = server->CpuSeconds();
        coresStart = server->CoresBusyAndStolenSeconds();
    }
    std::vector<double> nodeCpuStart;
    for (ServerUnderTest* node : servers) nodeCpuStart.push_back(node->CpuSeconds());
    const double postgresStart = postgres > 0 ? ProcessTreeCpuSeconds(postgres) : 0;
    // The end readings follow at once, before the join: the shards are closing their connections
    // by now, and that work should not enter the figures. The differences are divided by the
    // window's nominal length.
    std::this_thread::sleep_until(measureUntil);
    std::string nodesCpu;
    if (servers.size() > 1) {
        nodesCpu = "; nodes' CPU";
        for (std::size_t k = 0; k < servers.size(); ++k)
            nodesCpu +=
                " " +
                std::to_string(static_cast<int>((servers[k]->CpuSeconds() - nodeCpuStart[k]) / options.seconds * 100)) +
                "%";
    }
    if (postgres > 0)
        nodesCpu += "; PostgreSQL CPU " +
                    std::to_string(
                        static_cast<int>((ProcessTreeCpuSeconds(postgres) - postgresStart) / options.seconds * 100)) +
                    "%";
    const double cpu = server ? (server->CpuSeconds() - cpuStart) / options.seconds * 100 : 0;
    const std::string neighbours = server ? Neighbours(*server, coresStart, cpu, options.seconds) : std::string();
    const std::string threadsCpu = server ? ThreadsCpu(*server, threadsStart, options.seconds) : std::string();
    // From here on the results and the loops' pass records can be read, as no thread writes to
    // them any longer.
    for (auto& thread : threads) thread.join();
    MovesResult total;
    // The shards' lists were all given the same length, so the first one's fits them all.
    total.byServerThread.resize(results.front().byServerThread.size());
    for (auto& result : results) {
        for (std::size_t k = 0; k < result.byServerThread.size(); ++k)
            total.byServerThread[k].Merge(result.byServerThread[k]);
        total.moves += result.moves;
        total.botMoves += result.botMoves;
        total.games += result.games;
        total.rejected += result.rejected;
        total.latencies.Merge(result.latencies);
    }
    const double seconds = options.seconds;
    char line[600];
    if (againstBots) {
        std::snprintf(
            line, sizeof line,
            "computer players: %d bot tables, %.0f computer moves per second; %.0f games ended per second; server CPU "
            "%.0f%%",
            tables, static_cast<double>(total.botMoves) / seconds, static_cast<double>(total.games) / seconds, cpu);
    } else {
        std::snprintf(line, sizeof line,
                      "moves: %d human tables, %.0f accepted moves per second; move-to-echo %s; %.0f games ended per second, %llu "
                      "rejected; server CPU %.0f%%%s%s; load %s",
                      tables, static_cast<double>(total.moves) / seconds, total.latencies.Summary().c_str(),
                      static_cast<double>(total.games) / seconds, static_cast<unsigned long long>(total.rejected), cpu,
                      neighbours.c_str(), nodesCpu.c_str(), LoadAverage().c_str());
    }
    std::cout << line << "\n";
    // Shows whether the generator was itself the brake: a long pass in one of its loops delays the
    // reading of echoes and appears in the latencies above.
    if (options.spin) {
        Clock::duration longest{};
        uint64_t slow = 0;
        for (const auto& gen : gens) {
            longest = std::max(longest, gen->longestPass);
            slow += gen->slowPasses.size();
        }
        std::printf("generator: %d spinning loops, longest pass %.2f ms, %llu passes of 2 ms or more\n", shards,
                    std::chrono::duration<double, std::milli>(longest).count(), static_cast<unsigned long long>(slow));
    }
    if (!options.trace.empty()) {
        const std::string& path = options.trace;
        std::ofstream out(path);
        for (auto& result : results)
            for (auto& slow : result.slow) out << slow.at << " " << slow.ms << " " << slow.table << "\n";
        // Has lines only for a spinning generator, since the sleeping loop does not time its
        // passes. Each line gives the start within the window and the length, both in
        // milliseconds.
        std::ofstream passes(path + ".passes");
        for (const auto& gen : gens)
            for (const auto& [at, length] : gen->slowPasses)
                passes << std::chrono::duration<double, std::milli>(at).count() << " "
                       << std::chrono::duration<double, std::milli>(length).count() << "\n";
        std::ofstream line(path + ".timeline");
        for (std::size_t bin = 0; bin < 200; ++bin) {
            std::array<uint32_t, 3> sum{};
            for (auto& result : results)
                for (int k = 0; k < 3; ++k) sum[k] += result.timeline[bin][k];
            // Turns the bin number back into seconds relative to the window: bin 0 is -20, bin 80
            // is 0 and bin 81 is 0.25. The numbers count messages received, so a move or a game's
            // end at a human table appears once for each of its two players.
            line << (static_cast<double>(bin) * 0.25 - 20) << " " << sum[0] << " " << sum[1] << " " << sum[2] << "\n";
        }
    }
    if (!threadsCpu.empty()) std::cout << "server threads' CPU:" << threadsCpu << "\n";
    if (!againstBots && !total.byServerThread.empty()) {
        std::string split = "move-to-echo p99 by the server's network thread (table number modulo " +
                            std::to_string(total.byServerThread.size()) + "):";
        for (Latencies& thread : total.byServerThread) {
            char part[64];
            std::snprintf(part, sizeof part, " %.2f ms (n=%zu)", thread.Percentile(99), thread.Count());
            split += part;
        }
        std::cout << split << "\n";
    }
}

// E-mail sign-ins keep the password pool saturated while other sessions ping.
void Password(LoadGen& gen, ServerUnderTest* server) {
    // Fixed, whatever --sessions says: that option sets the number of pinging sessions here. Each
    // of these accounts is given an e-mail address and a password first, so that it can sign in
    // with them later.
    const int hashers = 32;
    std::vector<Account> accounts(static_cast<std::size_t>(hashers));
    Latencies signIns, pings;
    std::mt19937 random(2);
    uint64_t answered = 0;
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            co_await gen.ForEach(hashers, 8, [&](int k) -> asio::awaitable<void> {
                auto [connection, account] = co_await gen.Register();
                if (!connection) co_return;
                asio::steady_timer done(gen.io, 30s);
                connection->OnMessage = [&](const ServerMessage& message) {
                    if (std::holds_alternative<UserInfoMessage>(message)) done.cancel();
                };
                const std::string address = "load" + std::to_string(k) + "@example.com";
                // Copying the address character by character into UTF-16 is correct because it is
                // plain ASCII.
                connection->Send(RegByMailRequest{u"Нагрузка", std::u16string(address.begin(), address.end()),
                                                  account.token, u"пароль123"});
                std::error_code error;
                co_await done.async_wait(asio::redirect_error(asio::use_awaitable, error));
                connection->OnMessage = nullptr;
                connection->Close();
            });
            std::vector<ConnectionPtr> pingers;
            // These sign up one after another, so a large number makes for a long start before the
            // window begins.
            for (int k = 0; k < std::min(gen.options_.sessions, 2000); ++k) {
                auto [connection, account] = co_await gen.Register();
                if (connection) pingers.push_back(connection);
            }
            const double cpuStart = server ? server->CpuSeconds() : 0;
            const auto start = Clock::now();
            const auto end = start + std::chrono::seconds(gen.options_.seconds);
            for (auto& connection : pingers)
                asio::co_spawn(gen.io, PingLoop(gen, connection, end, 1s, pings, random), asio::detached);
            // Each of the 32 connections sends its next sign-in when the last one was answered or
            // 10 seconds have passed, so up to 32 are open at the server at a time. The call
            // returns after the last has finished, and the rate is taken over that whole time.
            co_await gen.ForEach(hashers, hashers, [&](int k) -> asio::awaitable<void> {
                auto connection = std::make_shared<Connection>(gen.io);
                if (!co_await connection->Open(gen.port_)) co_return;
                auto sent = std::make_shared<Clock::time_point>();
                asio::steady_timer reply(gen.io, Clock::time_point::max());
                connection->OnMessage = [&, sent](const ServerMessage& message) {
                    // Either message counts as the answer, so the figure is of attempts answered,
                    // not of successful sign-ins.
                    if (std::holds_alternative<UserInfoMessage>(message) ||
                        std::holds_alternative<CheckProfileDataMessage>(message)) {
                        signIns.Add(Clock::now() - *sent);
                        ++answered;
                        reply.cancel();
                    }
                };
                const std::string address = "load" + std::to_string(k) + "@example.com";
                while (Clock::now() < end && connection->isOpen) {
                    *sent = Clock::now();
                    connection->Send(
                        AuthByMailRequest{std::u16string(address.begin(), address.end()), u"пароль123", 1});
                    std::error_code error;
                    reply.expires_after(10s);
                    co_await reply.async_wait(asio::redirect_error(asio::use_awaitable, error));
                }
                connection->OnMessage = nullptr;
                connection->Close();
            });
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            char line[400];
            std::snprintf(
                line, sizeof line,
                "password sign-in: %.1f per second (argon2id as configured) over %d connections, %s; meanwhile %zu "
                "sessions pinging each second: ping %s; server CPU %.0f%%",
                static_cast<double>(answered) / seconds, hashers, signIns.Summary().c_str(), pingers.size(),
                pings.Summary().c_str(), server ? (server->CpuSeconds() - cpuStart) / seconds * 100 : 0);
            gen.report.push_back(line);
            for (auto& connection : pingers) connection->Close();
        },
        asio::detached);
    gen.Run();
}

// Malformed frames, floods and huge lengths from some connections while others ping.
void Abuse(LoadGen& gen, ServerUnderTest* server) {
    Latencies pings;
    std::mt19937 random(3);
    int abusersClosed = 0, abusers = 0;
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            std::vector<ConnectionPtr> calm;
            // The sessions whose ping times show whether the server still serves others. They are
            // signed in before the first abusive connection.
            for (int k = 0; k < std::min(gen.options_.sessions, 1000); ++k) {
                auto [connection, account] = co_await gen.Register();
                if (connection) calm.push_back(connection);
            }
            const auto start = Clock::now();
            const auto end = start + std::chrono::seconds(gen.options_.seconds);
            for (auto& connection : calm)
                asio::co_spawn(gen.io, PingLoop(gen, connection, end, 500ms, pings, random), asio::detached);
            while (Clock::now() < end) {
                // Each round opens 20 connections, five of each of the four kinds, and sends the
                // bytes raw with SendBytes, past the encoder, which would produce well-formed
                // frames.
                for (int k = 0; k < 20; ++k) {
                    auto [connection, account] = co_await gen.Register();
                    if (!connection) continue;
                    ++abusers;
                    std::vector<uint8_t> junk;
                    switch (k % 4) {
                        // The first four bytes of a frame are its length, highest byte first: here
                        // 2,147,483,647, with nothing behind it.
                        case 0: junk = {0x7F, 0xFF, 0xFF, 0xFF}; break;  // a huge length
                        case 1:
                            for (int f = 0; f < 20; ++f) junk.insert(junk.end(), {0, 0, 0, 2, 0, 23});
                            break;  // unknown ids
                        case 2:
                            // 500 frames of 6 bytes in one piece, 3000 bytes in all. In this
                            // scenario the configuration leaves the server's ordinary frame limit
                            // in force.
                            for (int f = 0; f < 500; ++f) junk.insert(junk.end(), {0, 0, 0, 2, 0, 0x21});
                            break;  // a ping flood
                        default:
                            // The frame says 5 bytes and holds 5: the id in two, a string length
                            // of 9 in two, and one byte of text. The frame itself is complete; the
                            // string inside claims more than it has.
                            for (int f = 0; f < 20; ++f) junk.insert(junk.end(), {0, 0, 0, 5, 0, 0x22, 0, 9, 0x41});
                            break;  // short strings
                    }
                    connection->SendBytes(junk);
                    asio::co_spawn(
                        gen.io,
                        [&, connection]() -> asio::awaitable<void> {
                            co_await Sleep(gen.io, 2s);
                            // After two seconds a connection that is no longer open was ended from
                            // outside, since our own Close comes on the next line.
                            abusersClosed += connection->isOpen ? 0 : 1;
                            connection->Close();
                        },
                        asio::detached);
                }
                co_await Sleep(gen.io, 200ms);
            }
            // Longer than the two seconds the checks above take, so the last round is counted
            // before the line is written.
            co_await Sleep(gen.io, 2500ms);
            char line[300];
            std::snprintf(
                line, sizeof line,
                "abuse: %d abusive connections, %d closed by the server; %zu calm sessions: ping %s; server %s",
                abusers, abusersClosed, calm.size(), pings.Summary().c_str(),
                server && server->CpuSeconds() > 0 ? "up" : "?");
            gen.report.push_back(line);
            for (auto& connection : calm) connection->Close();
        },
        asio::detached);
    gen.Run();
}

// Picture downloads from the HTTP side's cache by several threads, then uploads with fresh tokens.
void Http(LoadGen& gen, ServerUnderTest* server) {
    if (!server) throw std::runtime_error("the http scenario starts its own server");
    struct Uploader {
        ConnectionPtr connection;
        Account account;
    };
    // Filled on the network thread and read on this one after the promise below has been kept. It
    // does not grow after that, so the references the upload helpers pass on stay valid.
    std::vector<Uploader> uploaders;
    const std::string jpeg = [] {
        const auto bytes = LettrixServer::MakeTestJpeg(256, 256);
        return std::string(bytes.begin(), bytes.end());
    }();
    // The connections live on their own thread; this one waits for their answers.
    auto guard = asio::make_work_guard(gen.io);
    // The work guard made above keeps run() from returning while the loop has nothing to do, as
    // before the first coroutine is spawned and between two requests.
    std::thread network([&] { gen.io.run(); });
    std::promise<void> registered;
    // One signed-in connection per uploading account; each may upload 10 pictures an hour.
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            for (int k = 0; k < 100; ++k) {
                auto [connection, account] = co_await gen.Register();
                if (connection) uploaders.push_back({connection, account});
            }
            registered.set_value();
        },
        asio::detached);
    registered.get_future().wait();
    // Asks for an upload token over TCP and waits for it on this thread. The request is posted to
    // the network thread, where the connection lives. The promise is shared, so an answer that
    // comes after the 5 seconds still finds it. On a timeout the token is 0.
    const auto tokenFor = [&](Uploader& uploader) {
        auto answer = std::make_shared<std::promise<int64_t>>();
        auto future = answer->get_future();
        asio::post(gen.io, [&uploader, answer] {
            auto isSet = std::make_shared<bool>(false);
            uploader.connection->OnMessage = [answer, isSet](const ServerMessage& message) {
                // A promise can be fulfilled once and throws the second time, so further messages
                // of this kind are ignored.
                if (const auto* token = std::get_if<GetAvatarHashMessage>(&message); token && !*isSet) {
                    *isSet = true;
                    answer->set_value(token->avatarHash);
                }
            };
            uploader.connection->Send(GetAvatarHashRequest{});
        });
        return future.wait_for(5s) == std::future_status::ready ? future.get() : int64_t{0};
    };
    // Gets a new token for each picture. The form uses the name image twice, for the picture and
    // for its file name. No answer at all and any status but 200 both count as a failure.
    const auto upload = [&](Uploader& uploader, httplib::Client& client) {
        const int64_t token = tokenFor(uploader);
        httplib::MultipartFormDataItems items = {{"image", jpeg, "avatar.jpg", "image/jpg"},
                                                 {"userid", std::to_string(uploader.account.id), "", ""},
                                                 {"hash", std::to_string(token), "", ""},
                                                 {"image", "avatar.jpg", "", ""}};
        const auto result = client.Post("/index.php", items);
        return result && result->status == 200;
    };
    httplib::Client first("127.0.0.1", server->HttpPort());
    // The downloads need a picture that exists, so without this one the scenario cannot go on.
    if (uploaders.empty() || !upload(uploaders[0], first)) throw std::runtime_error("the first upload failed");
    const std::string path = "/Avatars/" + std::to_string(uploaders[0].account.id) + ".jpg";
    // Downloads: 8 threads with keep-alive clients.
    std::vector<Latencies> perThread(8);
    std::vector<uint64_t> counts(8, 0);
    const double cpuStart = server->CpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(gen.options_.seconds);
    std::vector<std::thread> threads;
    // Each thread has its own client and writes to its own place in the two lists, so they need no
    // lock.
    for (std::size_t t = 0; t < perThread.size(); ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", server->HttpPort());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            while (Clock::now() < end) {
                const auto sent = Clock::now();
                const auto result = client.Get(path.c_str());
                // Failed downloads leave no sample and are not counted; they show as a lower rate.
                if (result && result->status == 200) {
                    perThread[t].Add(Clock::now() - sent);
                    ++counts[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Latencies downloads;
    uint64_t total = 0;
    for (std::size_t t = 0; t < perThread.size(); ++t) {
        downloads.Merge(perThread[t]);
        total += counts[t];
    }
    const double downloadCpu = (server->CpuSeconds() - cpuStart) / seconds * 100;
    // Uploads: one after another over the accounts (token over TCP, then the POST).
    Latencies uploads;
    const auto uploadStart = Clock::now();
    int stored = 0;
    // Account 0 has uploaded already, so this begins at 1. It ends when the accounts or the time
    // run out, and each account uploads once here. The rate uses the time that really passed.
    for (std::size_t k = 1;
         k < uploaders.size() && Clock::now() < uploadStart + std::chrono::seconds(gen.options_.seconds); ++k) {
        const auto sent = Clock::now();
        if (upload(uploaders[k], first)) {
            uploads.Add(Clock::now() - sent);
            ++stored;
        }
    }
    const double uploadSeconds = std::chrono::duration<double>(Clock::now() - uploadStart).count();
    char line[400];
    std::snprintf(line, sizeof line,
                  "http: %.0f picture downloads per second (8 keep-alive clients), %s, server CPU %.0f%%; "
                  "%.0f uploads per second one at a time (token and POST), %s",
                  static_cast<double>(total) / seconds, downloads.Summary().c_str(), downloadCpu,
                  static_cast<double>(stored) / uploadSeconds, uploads.Summary().c_str());
    gen.report.push_back(line);
    // The connections are closed on their own thread. Releasing the guard then lets run() return
    // once the read loops have ended, and the join makes sure of it before the uploaders are
    // destroyed.
    asio::post(gen.io, [&] {
        for (auto& uploader : uploaders) uploader.connection->Close();
    });
    guard.reset();
    network.join();
}

// A plain blocking socket to the HTTP port from a loopback address of its own; -1 on failure.
int HttpSocket(uint16_t port, const char* from) {
    // The caller owns the returned descriptor and closes it. The target is the fixed loopback
    // address and just the source varies, so that the server sees different clients. The local
    // port stays 0 and is chosen by the system.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// One /slist.txt on a new connection, as the app asks for it; false when no whole answer came.
bool PortListOnce(uint16_t port) {
    const int socket = HttpSocket(port, "127.0.0.1");
    if (socket < 0) return false;
    const std::string request =
        "GET /slist.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Lettrix\r\nAccept: */*\r\n\r\n";
    std::string answer;
    // MSG_NOSIGNAL makes a send on a connection the server has closed return an error; otherwise
    // SIGPIPE would end the load generator.
    if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd watch{socket, POLLIN, 0};
        char bytes[1024];
        // Reads until the text expected at the end of the list has arrived, as the server may keep
        // the connection open afterwards. Each wait for more bytes lasts 5 seconds at most.
        while (answer.find(" 1\n") == std::string::npos && poll(&watch, 1, 5000) > 0) {
            const ssize_t got = recv(socket, bytes, sizeof bytes, 0);
            if (got <= 0) break;
            answer.append(bytes, static_cast<std::size_t>(got));
        }
    }
    close(socket);
    return answer.starts_with("HTTP/1.1 200 ") && answer.find(" 1\n") != std::string::npos;
}

// The port list while the HTTP side is abused from 127.0.0.2: slow requests trickling a header
// line a second (--sessions of them) and eight requests of 300,000 headers; the answer times
// of the port list alone and meanwhile, and the server's memory around the floods.
void HttpAbuse(LoadGen& gen, ServerUnderTest* server) {
    if (!server) throw std::runtime_error("the http-abuse scenario starts its own server");
    const uint16_t port = server->HttpPort();
    // Asks one after another with 10 ms between, on the calling thread. Failures are counted
    // apart, so they do not distort the answer times.
    const auto measure = [&](Clock::duration length, Latencies& latencies, int& failures) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            const auto sent = Clock::now();
            if (PortListOnce(port)) {
                latencies.Add(Clock::now() - sent);
            } else {
                ++failures;
            }
            std::this_thread::sleep_for(10ms);
        }
    };
    // Half of the time for each phase, but at least a second: --seconds 1 would otherwise give 0.
    const auto phase = std::chrono::seconds(std::max(1, gen.options_.seconds / 2));
    Latencies alone, abused;
    int aloneFailures = 0, abusedFailures = 0;
    measure(phase, alone, aloneFailures);
    const long rssBefore = server->RssKiB();
    std::atomic<bool> isAbusing{true};
    std::atomic<int> slowClosed{0};
    std::vector<std::thread> abusers;
    // A thread for each slow request, since these sockets block.
    for (int k = 0; k < gen.options_.sessions; ++k) {
        abusers.emplace_back([&] {
            const int socket = HttpSocket(port, "127.0.0.2");
            if (socket < 0) return;
            std::string line = "GET /slist.txt HTTP/1.1\r\n";
            bool isClosed = false;
            while (isAbusing && !isClosed) {
                isClosed = send(socket, line.data(), line.size(), MSG_NOSIGNAL) <= 0;
                // After the request line, each round sends one more header. The empty line that
                // would end the headers is not sent, so the request stays unfinished.
                line = "X-Slow: 1\r\n";
                pollfd watch{socket, POLLIN, 0};
                char byte = 0;
                // The wait is also the one-second pause between the header lines. It ends early
                // when the server sends something or closes; recv returning 0 or less means
                // closed, while a byte received lets the loop go on.
                if (!isClosed && poll(&watch, 1, 1000) > 0) isClosed = recv(socket, &byte, 1, 0) <= 0;
            }
            if (isClosed) ++slowClosed;
            close(socket);
        });
    }
    std::string flood = "GET /slist.txt HTTP/1.1\r\nHost: x\r\n";
    // Counting from 100000 keeps the numbers at six digits, so each header has 20 bytes and the
    // request comes to about 6 MB. It is built once and shared by the eight threads, which are
    // joined before it is destroyed.
    for (int k = 0; k < 300000; ++k) flood += "X-Filler-" + std::to_string(100000 + k) + ": y\r\n";
    flood += "\r\n";
    for (int k = 0; k < 8; ++k) {
        abusers.emplace_back([&] {
            const int socket = HttpSocket(port, "127.0.0.2");
            if (socket < 0) return;
            send(socket, flood.data(), flood.size(), MSG_NOSIGNAL);
            close(socket);
        });
    }
    measure(phase, abused, abusedFailures);
    // Read while the slow requests are still held open. The flag is cleared after that, and the
    // threads notice it within about a second.
    const long rssAfter = server->RssKiB();
    isAbusing = false;
    for (auto& thread : abusers) thread.join();
    char line[500];
    std::snprintf(line, sizeof line,
                  "http-abuse: /slist.txt on a new connection alone: %s (%d failed); with %d slow requests and 8 "
                  "requests of 300,000 headers: %s (%d failed); slow requests cut by the server: %d; server RSS "
                  "%.1f MB before the abuse, %.1f MB during it",
                  alone.Summary().c_str(), aloneFailures, gen.options_.sessions, abused.Summary().c_str(),
                  abusedFailures, slowClosed.load(), static_cast<double>(rssBefore) / 1024.0,
                  static_cast<double>(rssAfter) / 1024.0);
    gen.report.push_back(line);
}

// Many running tables checkpointed, a clean stop, a start: how long until rejoins are answered.
void Restart(LoadGen& gen, ServerUnderTest* server) {
    if (!server) throw std::runtime_error("the restart scenario starts its own server");
    // One place per session, with the account and its table. A table number of 0 means that no
    // game started in time, and such a place is not counted below.
    std::vector<std::pair<Account, int32_t>> seated(static_cast<std::size_t>(gen.options_.sessions));
    asio::co_spawn(
        gen.io,
        [&]() -> asio::awaitable<void> {
            co_await gen.ForEach(gen.options_.sessions, 200, [&](int k) -> asio::awaitable<void> {
                auto [connection, account] = co_await gen.Register();
                if (!connection) co_return;
                asio::steady_timer done(gen.io, 10s);
                auto tableId = std::make_shared<int32_t>(0);
                connection->OnMessage = [&, tableId](const ServerMessage& message) {
                    if (const auto* start = std::get_if<FindGameMessage>(&message)) {
                        *tableId = start->tableID;
                        done.cancel();
                    }
                };
                connection->Send(FindGameRequest{5, 1});
                std::error_code error;
                co_await done.async_wait(asio::redirect_error(asio::use_awaitable, error));
                seated[static_cast<std::size_t>(k)] = {account, *tableId};
                connection->OnMessage = nullptr;
                // The client leaves as soon as its game has begun, so the tables the server has to
                // carry over the restart have no one connected.
                connection->Close();
            });
        },
        asio::detached);
    gen.Run();
    // A context whose run has ended stays stopped, and a second Run would return at once without
    // this.
    gen.io.restart();
    const std::size_t tables = static_cast<std::size_t>(
        std::count_if(seated.begin(), seated.end(), [](const auto& s) { return s.second > 0; }));
    std::this_thread::sleep_for(1s);  // the last checkpoints reach the store
    const long rssBefore = server->RssKiB();
    // Returns when the new process has announced its ports, so the rejoin time below starts where
    // the listening time ends.
    const double listening = server->Restart();
    const auto start = Clock::now();
    // The new process has picked its own port.
    gen.port_ = server->Port();
    // Rejoin the last table formed.
    double rejoined = -1;
    const auto& [account, tableId] = seated.back();
    asio::co_spawn(
        gen.io,
        [&, account = account, tableId = tableId]() -> asio::awaitable<void> {
            auto connection = std::make_shared<Connection>(gen.io);
            if (!co_await connection->Open(gen.port_)) co_return;
            asio::steady_timer done(gen.io, 10s);
            bool isFull = false;
            connection->OnMessage = [&](const ServerMessage& message) {
                // Two steps: the token sign-in sent below is answered with the user's data, and
                // then the table is asked for. The full table description ends the wait.
                if (std::holds_alternative<UserInfoMessage>(message))
                    connection->Send(TableReconnectRequest{account.id, tableId});
                if (std::holds_alternative<FullTableInfoMessage>(message)) {
                    isFull = true;
                    done.cancel();
                }
            };
            connection->Send(AuthByHashRequest{account.token, account.id, u"x"});
            std::error_code error;
            co_await done.async_wait(asio::redirect_error(asio::use_awaitable, error));
            // Without the table within 10 seconds the value stays at -1, and the report shows
            // that.
            if (isFull) rejoined = std::chrono::duration<double>(Clock::now() - start).count();
            connection->Close();
        },
        asio::detached);
    gen.Run();
    char line[300];
    std::snprintf(
        line, sizeof line,
        "restart: %zu running tables checkpointed (server RSS %.0f MB before); listening again %.2f s after the "
        "start, first rejoin answered %.2f s later",
        tables, static_cast<double>(rssBefore) / 1024.0, listening, rejoined);
    gen.report.push_back(line);
}

constexpr const char* usage =
    "usage: lettrix-loadgen SCENARIO [--sessions N] [--seconds S] [--rate MOVES_PER_SECOND] [--port P | --server "
    "PATH]\n"
    "                       [--config k=v;k=v] [--threads N] [--cores K|LIST] [--db postgresql] [--nodes N]\n"
    "scenarios: idle, autoreg, hash-signin, moves, bots, password, abuse, http, http-abuse, restart\n"
    "Starts its own server on loopback (pinned to cores 0 .. K-1 or to a list such as 6-7, cores 0 and 1\n"
    "by default; the load generator\n"
    "keeps to the others) unless --port is given, with N network threads (its default: one per core),\n"
    "on SQLite or on a throwaway PostgreSQL that runs on the load generator's cores. At most 20000\n"
    "sessions and 120 seconds. moves --nodes N --db postgresql: N nodes on one PostgreSQL, the core list\n"
    "shared out between them, each table's two players on different nodes (friends, then rematches).\n"
    "moves: --generator-threads N --spin on|off (loops polling instead of sleeping), --start-spread S (the\n"
    "tables' first searches spread over S seconds; 6 for paced tables by default, 0 = all at once),\n"
    "--trace FILE (echoes of 5 ms or more, and FILE.timeline: echoes, game ends and starts per 250 ms).\n";

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Without arguments this is a usage error and returns 2; asking for help returns 0.
    if (args.empty() || args[0] == "--help") {
        std::cout << usage;
        return args.empty() ? 2 : 0;
    }
    options.scenario = args[0];
    // The server is looked for next to the folder this program was started from. --server replaces
    // the path.
    options.serverBinary = (std::filesystem::path(argv[0]).parent_path() / "../app/lettrix-server").string();
    // Options come as pairs of a name and a value behind the scenario. An option given twice keeps
    // its last value, and an unknown name prints the usage and returns 2.
    for (std::size_t k = 1; k + 1 < args.size(); k += 2) {
        if (args[k] == "--sessions") options.sessions = std::stoi(args[k + 1]);
        else if (args[k] == "--seconds") options.seconds = std::stoi(args[k + 1]);
        else if (args[k] == "--port") options.port = static_cast<uint16_t>(std::stoi(args[k + 1]));
        else if (args[k] == "--server") options.serverBinary = args[k + 1];
        else if (args[k] == "--config") options.extraConfig = args[k + 1];
        else if (args[k] == "--rate") options.rate = std::stod(args[k + 1]);
        else if (args[k] == "--threads") options.threads = std::stoi(args[k + 1]);
        else if (args[k] == "--cores") options.cores = ParseCores(args[k + 1]);
        else if (args[k] == "--db") options.db = args[k + 1];
        else if (args[k] == "--generator-threads") options.generatorThreads = std::stoi(args[k + 1]);
        else if (args[k] == "--trace") options.trace = args[k + 1];
        else if (args[k] == "--start-spread") options.startSpread = std::stod(args[k + 1]);
        else if (args[k] == "--spin") options.spin = args[k + 1] == "1" || args[k + 1] == "on";
        else if (args[k] == "--nodes") options.nodes = std::max(1, std::stoi(args[k + 1]));
        else {
            std::cerr << usage;
            return 2;
        }
    }
    options.sessions = std::clamp(options.sessions, 1, maxSessions);
    options.seconds = std::clamp(options.seconds, 1, maxSeconds);
    rlimit files{};
    // Each connection takes a file descriptor, so the soft limit is raised to the hard one. This
    // comes before the server is started, because the child inherits the limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        // The load generator keeps off the server's cores; a PostgreSQL it starts inherits its cores.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        // Collects the cores that are online and not in the server's list. With 8 cores and the
        // default list, the generator gets 2 to 7.
        for (int core = 0; core < CPU_SETSIZE && core < static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); ++core) {
            if (std::find(options.cores.begin(), options.cores.end(), core) == options.cores.end())
                CPU_SET(core, &cores);
        }
        // If the server has been given all the cores, no limit is set and both share them. The
        // mask must be set before other threads or PostgreSQL start, since they take it over.
        if (CPU_COUNT(&cores) > 0) sched_setaffinity(0, sizeof cores, &cores);
        // Declared before the nodes, so it is destroyed after them: the servers stop while their
        // database is still running.
        std::unique_ptr<PostgresServer> postgres;
        std::string storeUri;
        if (options.db == "postgresql") {
            postgres = std::make_unique<PostgresServer>();
            if (const auto whyNot = postgres->Start()) throw std::runtime_error("no PostgreSQL: " + *whyNot);
            storeUri = postgres->Uri();
        } else if (!options.db.empty()) {
            throw std::runtime_error("--db takes postgresql");
        }
        // Each node gets an equal run of cores, so the number of nodes must divide the list: 4
        // cores suit 2 nodes, 3 do not. Nodes share their tables through PostgreSQL, so the other
        // stores are refused here.
        if (options.nodes > 1 && (options.db != "postgresql" || options.port != 0 || options.scenario != "moves" ||
                                  options.cores.size() % static_cast<std::size_t>(options.nodes) != 0))
            throw std::runtime_error("--nodes takes the moves scenario, --db postgresql and a core list it divides");
        std::vector<std::unique_ptr<ServerUnderTest>> nodes;
        if (options.port == 0) {
            // The nodes start together, as in production: one of them creates the schema.
            const std::size_t each = options.cores.size() / static_cast<std::size_t>(options.nodes);
            std::vector<std::future<std::unique_ptr<ServerUnderTest>>> starting;
            for (int node = 0; node < options.nodes; ++node) {
                // For cores 0 to 3 and two nodes, node 0 gets 0 and 1, and node 1 gets 2 and 3.
                const auto first = options.cores.begin() + static_cast<std::ptrdiff_t>(each * node);
                std::vector<int> cores(first, first + static_cast<std::ptrdiff_t>(each));
                // Creating a server blocks until it listens, so each is created on a thread of its
                // own. The core list and the node number are captured by value, because the loop
                // moves on while the threads run.
                starting.push_back(std::async(std::launch::async, [&options, &storeUri, cores, node] {
                    return std::make_unique<ServerUnderTest>(options, storeUri, cores, node);
                }));
            }
            // Collected in the order of their numbers, whichever is ready first. An exception from
            // a start comes out of get() here.
            for (auto& node : starting) nodes.push_back(node.get());
        }
        ServerUnderTest* server = nodes.empty() ? nullptr : nodes[0].get();
        std::vector<uint16_t> ports;
        std::vector<ServerUnderTest*> servers;
        for (const auto& node : nodes) {
            ports.push_back(node->Port());
            servers.push_back(node.get());
        }
        if (ports.empty()) ports.push_back(options.port);
        const pid_t postgresPid = postgres ? postgres->Pid() : 0;
        // Made for whichever scenario runs. The token sign-in takes just its port, and moves and
        // bots build their own loops.
        LoadGen gen(options, server ? server->Port() : options.port);
        std::cout << "load before: " << LoadAverage() << "\n";
        if (options.scenario == "idle") Idle(gen, server);
        else if (options.scenario == "autoreg") Autoreg(gen, server);
        else if (options.scenario == "hash-signin") HashSignIn(options, gen.port_, server);
        else if (options.scenario == "moves") Moves(options, ports, servers, postgresPid, false);
        else if (options.scenario == "bots") Moves(options, ports, servers, postgresPid, true);
        else if (options.scenario == "password") Password(gen, server);
        else if (options.scenario == "abuse") Abuse(gen, server);
        else if (options.scenario == "http") Http(gen, server);
        else if (options.scenario == "http-abuse") HttpAbuse(gen, server);
        else if (options.scenario == "restart") Restart(gen, server);
        else {
            std::cerr << usage;
            return 2;
        }
        for (const std::string& line : gen.report) std::cout << line << "\n";
        std::cout << "load after: " << LoadAverage() << "\n";
    } catch (const std::exception& error) {
        // By now the locals of the try block are gone, so servers that had started have been
        // stopped and their folders removed before the message appears.
        std::cerr << "lettrix-loadgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
