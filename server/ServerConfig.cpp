// Config keys and their parsing. Every limit and timing of the server is a key here, so a test or
// the benchmark can change it without a rebuild.
#include "server/ServerConfig.h"

#include "common/KeyValueLines.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace LettrixServer {
namespace {

// Turns setting text into typed fields of ServerConfig through one table from key to setter.
// LoadConfigFile splits a file into lines and hands each pair to ApplySetting, which looks up the
// key and runs its setter; the setter parses the value and answers false when it is refused.
// Errors travel back as optional text, where nullopt means success. Settings take effect one by
// one as they are read, so those before a failing one stay applied. StoreUri derives its result
// from the finished config.
std::string Trim(const std::string& text) {
    return std::string(LettrixCommon::TrimmedField(text));
}

// Succeeds only when the whole text is consumed, and leaves out untouched on failure, so a refused
// number keeps the field's earlier value. The branch is chosen at compile time from the field's
// type.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            // stod stops at the first character it can't use: "8s" gives value 8 with used 1
            // against a size of 2, and is refused. Negative values are refused as well.
            if (used != text.size() || value < 0) return false;
            out = static_cast<T>(value);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    } else {
        T value{};
        // from_chars checks the range of T itself, so 70000 for a uint16_t port is an error and
        // does not wrap. It skips no leading spaces and takes a minus sign only for signed types.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) return false;
        out = value;
        return true;
    }
}

// The match is exact and case-sensitive: "True" is refused, and out then keeps its value.
bool ParseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1" || text == "yes" || text == "on") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no" || text == "off") {
        out = false;
        return true;
    }
    return false;
}

using Setter = std::function<bool(ServerConfig&, const std::string&)>;

template <typename T>
Setter Number(T ServerConfig::*member) {
    return [member](ServerConfig& config, const std::string& value) { return ParseNumber(value, config.*member); };
}
Setter Flag(bool ServerConfig::*member) {
    return [member](ServerConfig& config, const std::string& value) { return ParseBool(value, config.*member); };
}

// The table is built once, on the first call, and is read-only afterwards. A new plain field needs
// one entry here with Number or Flag; a lambda is for values with their own syntax or checks.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = {
        {"data_dir",
         [](ServerConfig& c, const std::string& v) {
             c.dataDir = v;
             return !v.empty();
         }},
        {"db",
         [](ServerConfig& c, const std::string& v) {
             // Empty is accepted here, since StoreUri then falls back to the file under dataDir.
             c.db = v;
             return true;
         }},
        {"content_dir",
         [](ServerConfig& c, const std::string& v) {
             c.contentDir = v;
             return true;
         }},
        {"bot_names_file",
         [](ServerConfig& c, const std::string& v) {
             c.botNamesFile = v;
             return true;
         }},
        // A comma-separated list: the app's default port and, for a developer, its local-server port.
        {"tcp_listen",
         [](ServerConfig& c, const std::string& v) {
             // Gathered in a local list and assigned only after each entry has parsed, so a bad
             // entry leaves the earlier addresses in place.
             std::vector<ListenAddress> addresses;
             std::size_t start = 0;
             while (start <= v.size()) {
                 const std::size_t comma = std::min(v.find(',', start), v.size());
                 const auto address = ParseListenAddress(Trim(v.substr(start, comma - start)));
                 if (!address) return false;
                 addresses.push_back(*address);
                 start = comma + 1;
             }
             c.tcpListen = addresses;
             return !addresses.empty();
         }},
        {"http_listen",
         [](ServerConfig& c, const std::string& v) {
             const auto address = ParseListenAddress(v);
             // A malformed value leaves the earlier address standing.
             if (address) c.httpListen = *address;
             return address.has_value();
         }},
        {"tls_listen",
         [](ServerConfig& c, const std::string& v) {
             c.tlsListen = ParseListenAddress(v);
             return c.tlsListen.has_value();
         }},
        {"tls_certificate",
         [](ServerConfig& c, const std::string& v) {
             c.tlsCertificate = v;
             return !v.empty();
         }},
        {"tls_private_key",
         [](ServerConfig& c, const std::string& v) {
             c.tlsPrivateKey = v;
             return !v.empty();
         }},
        {"draining_ports",
         [](ServerConfig& c, const std::string& v) {
             c.drainingPorts.clear();
             std::size_t start = 0;
             // With < an empty value gives an empty list, and a trailing comma is allowed, unlike
             // in tcp_listen.
             while (start < v.size()) {
                 const std::size_t comma = std::min(v.find(',', start), v.size());
                 uint16_t port = 0;
                 // Trim lets "7284, 7285" through: ParseNumber would refuse the space before the
                 // second port.
                 if (!ParseNumber(Trim(v.substr(start, comma - start)), port)) return false;
                 c.drainingPorts.push_back(port);
                 start = comma + 1;
             }
             return true;
         }},
        {"min_client_version", Number(&ServerConfig::minClientVersion)},
        {"bots_enabled", Flag(&ServerConfig::botsEnabled)},
        {"bot_after_seconds", Number(&ServerConfig::botAfterSeconds)},
        {"bot_delay_min", Number(&ServerConfig::botDelayMinSeconds)},
        {"bot_delay_max", Number(&ServerConfig::botDelayMaxSeconds)},
        {"table_not_found_seconds", Number(&ServerConfig::tableNotFoundSeconds)},
        {"move_seconds", Number(&ServerConfig::moveSeconds)},
        {"move_grace_seconds", Number(&ServerConfig::moveGraceSeconds)},
        {"abandon_seconds", Number(&ServerConfig::abandonSeconds)},
        {"rematch_seconds", Number(&ServerConfig::rematchSeconds)},
        {"play_invite_seconds", Number(&ServerConfig::playInviteSeconds)},
        {"sign_in_timeout_seconds", Number(&ServerConfig::signInTimeoutSeconds)},
        {"idle_timeout_seconds", Number(&ServerConfig::idleTimeoutSeconds)},
        {"checkpoint_before_echo", Flag(&ServerConfig::checkpointBeforeEcho)},
        {"max_frame_bytes", Number(&ServerConfig::maxFrameBytes)},
        {"frames_per_second", Number(&ServerConfig::framesPerSecond)},
        {"frame_burst", Number(&ServerConfig::frameBurst)},
        {"max_malformed_frames", Number(&ServerConfig::maxMalformedFrames)},
        {"max_rate_dropped_frames", Number(&ServerConfig::maxRateDroppedFrames)},
        {"outbox_frames", Number(&ServerConfig::outboxFrames)},
        {"outbox_bytes", Number(&ServerConfig::outboxBytes)},
        {"max_connections_per_address", Number(&ServerConfig::maxConnectionsPerAddress)},
        {"max_connections", Number(&ServerConfig::maxConnections)},
        {"autoregs_per_hour", Number(&ServerConfig::autoregsPerHour)},
        {"limit_loopback", Flag(&ServerConfig::limitLoopback)},
        {"sign_in_failures_per_minute", Number(&ServerConfig::signInFailuresPerMinute)},
        {"mail_failures_per_hour", Number(&ServerConfig::mailFailuresPerHour)},
        {"pwhash_opslimit", Number(&ServerConfig::pwhashOpsLimit)},
        {"pwhash_memlimit", Number(&ServerConfig::pwhashMemLimitBytes)},
        {"password_threads", Number(&ServerConfig::passwordThreads)},
        {"password_queue", Number(&ServerConfig::passwordQueue)},
        {"engine_threads", Number(&ServerConfig::engineThreads)},
        {"threads", Number(&ServerConfig::threads)},
        {"metrics_remote", Flag(&ServerConfig::metricsRemote)},
        {"http_threads", Number(&ServerConfig::httpThreads)},
        {"http_header_seconds", Number(&ServerConfig::httpHeaderSeconds)},
        {"http_keep_alive_seconds", Number(&ServerConfig::httpKeepAliveSeconds)},
        {"http_body_bytes_per_second", Number(&ServerConfig::httpBodyBytesPerSecond)},
        {"http_write_seconds", Number(&ServerConfig::httpWriteSeconds)},
        {"http_max_connections", Number(&ServerConfig::httpMaxConnections)},
        {"http_max_connections_per_address", Number(&ServerConfig::httpMaxConnectionsPerAddress)},
        {"sqlite_full_sync", Flag(&ServerConfig::sqliteFullSync)},
        {"store_fault_file",
         [](ServerConfig& c, const std::string& v) {
             c.storeFaultFile = v;
             return true;
         }},
    };
    return setters;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
    // The last colon splits host from port, so a host may hold colons itself: "[::1]:8284" gives
    // host "[::1]" and port 8284. The host is only required to be non-empty and is not checked
    // further.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    ListenAddress address;
    address.host = text.substr(0, colon);
    // A text ending in the colon leaves an empty port, which ParseNumber refuses.
    if (!ParseNumber(text.substr(colon + 1), address.port)) return std::nullopt;
    return address;
}

// A key given twice simply runs its setter again, so the later value wins.
std::optional<std::string> ApplySetting(ServerConfig& config, const std::string& key, const std::string& value) {
    const auto found = Setters().find(key);
    if (found == Setters().end()) return "unknown setting \"" + key + "\"";
    if (!found->second(config, value)) return "bad value for \"" + key + "\": \"" + value + "\"";
    return std::nullopt;
}

std::optional<std::string> LoadConfigFile(ServerConfig& config, const std::filesystem::path& path) {
    // Binary mode passes the bytes on unconverted, line ends included.
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read config file " + path.string();
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const LettrixCommon::KeyValueLine& line : LettrixCommon::ParseKeyValueLines(text)) {
        // Prefixes the error with path and line, as in "server.conf:3: unknown setting".
        const std::string where = path.string() + ":" + std::to_string(line.number) + ": ";
        if (!line.hasEquals) return where + "expected key = value";
        if (auto error = ApplySetting(config, line.key, line.value)) return where + *error;
    }
    return std::nullopt;
}

// Reads the config at the time of the call, so call it after the last setting is applied; the
// order of db and data_dir then doesn't matter. A data_dir of "/srv/game" gives
// "sqlite:/srv/game/lettrix.db".
std::string StoreUri(const ServerConfig& config) {
    if (!config.db.empty()) return config.db;
    return "sqlite:" + (config.dataDir / "lettrix.db").string();
}

}  // namespace LettrixServer
