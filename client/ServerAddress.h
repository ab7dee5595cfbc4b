// Where the game server is: its host for the protocol's TCP connection and its web address
// (the port list "/slist.txt" and the picture server). Read from "server.conf" in the data
// folder; without that file the app looks for a server on this machine.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {
class DataFolder;
}

namespace LettrixClient {

inline constexpr std::string_view serverConfigFile = "/server.conf";

struct ServerAddress {
    std::string host = "127.0.0.1";
    std::string webAddress = "http://127.0.0.1:8284";  // no trailing slash
    // How long the receive worker rests after each server message, so the frame loop runs
    // between the effects of two messages; tests on a fast clock shorten it.
    int receivePauseMs = 200;
    // The protocol inside TLS, the server's certificate verified against `host`. Off by default:
    // the local server of a developer listens without it.
    bool useTls = false;
    // The server's TLS port; without it the port list's port is used (a server that speaks TLS
    // on its listed ports).
    std::optional<std::int32_t> tlsPort;
    std::string tlsCaFile;  // trusted certificates (PEM), e.g. a local server's own; empty: the system's
};

// `key = value` lines, "#" starts a comment; unknown keys and values are ignored. Keys: "host",
// "web_address", "receive_pause_ms", "tls" ("on" or "off"), "tls_port", "tls_ca_file".
ServerAddress ParseServerAddress(std::string_view text);
// Reads the file, writing one with the defaults first when there is none, so a player can see
// what to change. A relative "tls_ca_file" names a file in the same folder.
ServerAddress ReadServerAddress(Platform::DataFolder* folder);

}  // namespace LettrixClient

namespace LettrixClient {

// The port of the first entry flagged "1" in the port list ("7001 0\n7284 1\n": each entry is
// the port in digits, a space, a one-character flag and one separator); none without one.
std::optional<std::int32_t> ParsePortList(std::string_view text);

}  // namespace LettrixClient
