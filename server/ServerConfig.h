// The server's settings: defaults, a config file of "key = value" lines, and the command line
// of `lettrix-server`.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace LettrixServer {

struct ListenAddress {
    std::string host = "0.0.0.0";
    uint16_t port = 0;
    bool operator==(const ListenAddress&) const = default;
};

struct ServerConfig {
    std::filesystem::path dataDir = ".";
    std::string db;  // "sqlite:PATH", "postgresql://..."; empty = sqlite:<dataDir>/lettrix.db
    std::vector<ListenAddress> tcpListen{{"0.0.0.0", 7284}};
    ListenAddress httpListen{"0.0.0.0", 8284};
    std::optional<ListenAddress> tlsListen;  // off unless set: the game protocol over TLS for an app built to use it
    std::filesystem::path tlsCertificate;    // PEM chain
    std::filesystem::path tlsPrivateKey;     // PEM
    std::vector<uint16_t> drainingPorts;     // listed in /slist.txt with flag 0
    std::filesystem::path contentDir;        // empty = the build's content folder
    std::filesystem::path botNamesFile;      // empty = the list that comes with the server

    int32_t minClientVersion = 100;
    bool botsEnabled = true;
    double botAfterSeconds = 8;
    double botDelayMinSeconds = 5;
    double botDelayMaxSeconds = 59;
    double tableNotFoundSeconds = 14;
    double moveSeconds = 116;
    double moveGraceSeconds = 4;
    double abandonSeconds = 300;
    double rematchSeconds = 60;
    double playInviteSeconds = 60;
    double signInTimeoutSeconds = 30;
    double idleTimeoutSeconds = 60;
    bool checkpointBeforeEcho = false;

    uint32_t maxFrameBytes = 4096;
    double framesPerSecond = 30;
    double frameBurst = 60;
    uint32_t maxMalformedFrames = 10;
    uint32_t maxRateDroppedFrames = 200;
    std::size_t outboxFrames = 1000;
    std::size_t outboxBytes = 512 * 1024;
    uint32_t maxConnectionsPerAddress = 64;
    uint32_t maxConnections = 20000;
    uint32_t autoregsPerHour = 20;
    bool limitLoopback = true;  // the benchmark config turns this off
    uint32_t signInFailuresPerMinute = 10;
    uint32_t mailFailuresPerHour = 20;

    unsigned long long pwhashOpsLimit = 2;
    std::size_t pwhashMemLimitBytes = 64u * 1024 * 1024;
    int passwordThreads = 2;
    int passwordQueue = 64;
    int engineThreads = 1;
    int threads = 0;             // network threads (shards); 0 = one per core the process may run on
    bool metricsRemote = false;  // /metrics answered for any address, not only loopback
    bool sqliteFullSync = false;
    std::filesystem::path storeFaultFile;  // tests: while this file exists every store commit fails
    // Several nodes on one PostgreSQL database: presence, the bus and leases (off: one node alone).
    bool nodes = false;
    double nodeLeaseSeconds = 10;        // a node silent this long is taken for dead
    double sharedQueueAfterSeconds = 1;  // a search with no partner here goes to the shared queue

    // The HTTP side, served on the hub's network thread.
    double httpHeaderSeconds = 5;          // the request line and headers, once a request has begun
    double httpKeepAliveSeconds = 2;       // an idle connection between requests
    double httpBodyBytesPerSecond = 8192;  // the slowest body taken, on top of httpHeaderSeconds
    double httpWriteSeconds = 10;          // an answer still unsent after this ends the connection
    uint32_t httpMaxConnections = 4096;    // open at once, in all
    uint32_t httpMaxConnectionsPerAddress = 64;
    int httpThreads = 2;  // check and re-encode uploaded pictures
};

// Applies one "key = value" setting; returns an error text for an unknown key or a bad value.
std::optional<std::string> ApplySetting(ServerConfig& config, const std::string& key, const std::string& value);

// Reads a config file: "key = value" lines, "#" starts a comment. Returns an error text naming the line.
std::optional<std::string> LoadConfigFile(ServerConfig& config, const std::filesystem::path& path);

// "HOST:PORT" with a port of 0..65535; nullopt when malformed.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

// The store to open: the db setting, or the SQLite file in the data folder.
std::string StoreUri(const ServerConfig& config);

}  // namespace LettrixServer
