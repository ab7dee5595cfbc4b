/*
 * Turns the settings text and the server's port list into values the client can connect with.
 * ReadServerAddress gets the text from the data folder and passes it to ParseServerAddress, which
 * overlays the accepted values on the struct's defaults. ParsePortList works separately, on a list
 * its caller supplies. Nothing here keeps state between calls, and bad input leads to a default or
 * nullopt.
 */
#include "client/ServerAddress.h"

#include "common/KeyValueLines.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

#include <charconv>
#include <filesystem>
#include <optional>

namespace LettrixClient {
namespace {

// These active values repeat the defaults in ServerAddress, so a first start gives the same result
// whether or not the file can be written. Change both together.
constexpr std::string_view defaultFile =
    "# The game server this app plays against.\n"
    "host = 127.0.0.1\n"
    "web_address = http://127.0.0.1:8284\n"
    "# The whole connection inside TLS (the server's tls_listen), its certificate checked against\n"
    "# the host: on or off. tls_ca_file names trusted certificates (PEM) for a server with a\n"
    "# certificate of its own; without it the system's are used.\n"
    "tls = off\n"
    "# tls_port = 7285\n"
    "# tls_ca_file = server-ca.pem\n";

std::optional<int> Number(std::string_view value, int low, int high) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: "200ms" stops at "m" and is refused, as is one too big for
    // int.
    if (error != std::errc{} || end != value.data() + value.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

}  // namespace

ServerAddress ParseServerAddress(std::string_view text) {
    ServerAddress address;
    for (const LettrixCommon::KeyValueLine& line : LettrixCommon::ParseKeyValueLines(text)) {
        const std::string_view key = line.key;
        const std::string_view value = line.value;
        if (!line.hasEquals || value.empty()) continue;
        // A repeated key overwrites the earlier value, so the last accepted line wins.
        if (key == "host") address.host = value;
        if (key == "receive_pause_ms")
            if (const std::optional<int> pause = Number(value, 0, 2000)) address.receivePauseMs = *pause;
        if (key == "tls" && (value == "on" || value == "off")) address.useTls = value == "on";
        if (key == "tls_port")
            if (const std::optional<int> port = Number(value, 1, 65535)) address.tlsPort = *port;
        if (key == "tls_ca_file") address.tlsCaFile = value;
        if (key == "web_address") {
            address.webAddress = value;
            while (address.webAddress.ends_with('/')) address.webAddress.pop_back();
        }
    }
    return address;
}

ServerAddress ReadServerAddress(Platform::DataFolder* folder) {
    if (folder == nullptr) return {};
    if (!folder->Exists(serverConfigFile) && !folder->Write(serverConfigFile, defaultFile))
        Platform::Log::Warning("the server settings file could not be written");
    const std::optional<std::string> text = folder->Read(serverConfigFile);
    ServerAddress address = text ? ParseServerAddress(*text) : ServerAddress{};
    // The parser keeps the path as written; only here is the folder known to resolve it.
    if (!address.tlsCaFile.empty() && std::filesystem::path(address.tlsCaFile).is_relative())
        address.tlsCaFile = (folder->Root() / address.tlsCaFile).string();
    return address;
}

std::optional<std::int32_t> ParsePortList(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::int64_t port = 0;
        const std::size_t digitsStart = at;
        // Nine digits at most keep the sum far from overflow; a tenth then fails the space check
        // below.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsStart < 9)
            port = port * 10 + (text[at++] - '0');
        // A broken entry ends the list: what follows cannot be told apart any more.
        if (at == digitsStart || at + 1 >= text.size() || text[at] != ' ') return std::nullopt;
        const char flag = text[at + 1];
        // In "7001 0\n7284 1\n" the first entry moves from 4 to 7, where 7284 starts.
        at += 3;  // the space, the flag and the separator (the last entry may lack it)
        if (flag == '1' && port > 0 && port <= 65535) return static_cast<std::int32_t>(port);
    }
    return std::nullopt;
}

}  // namespace LettrixClient
