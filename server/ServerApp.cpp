// Wiring of the server: the store, the word lists, the network threads and the game on them, the
// TCP listeners, the HTTP side, the signals. The program runs in the foreground and logs to stderr.
#include "server/ServerApp.h"

#include "server/AcceptLoop.h"
#include "server/Credentials.h"
#include "server/Dictionary.h"
#include "server/FaultHookStore.h"
#include "server/GameServer.h"
#include "server/HttpSide.h"
#include "server/NodeStore.h"
#include "server/Nodes.h"
#include "server/PromoFeeds.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"
#include "server/ServerMetrics.h"
#include "server/Session.h"
#include "server/Shards.h"
#include "server/StoreWorker.h"
#include "server/SuggestionsCli.h"

#include "common/CommandArguments.h"
#include "engine/ContentFiles.h"
#include "engine/Utf.h"
#include "engine/Version.h"
#include "engine/WordListText.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/ssl/context.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#ifndef LETTRIX_SERVER_SOURCE_DIR
#define LETTRIX_SERVER_SOURCE_DIR "."
#endif

namespace LettrixServer {
namespace {

constexpr int32_t tableIdBlock = 10000;

constexpr const char* usage =
    "usage:\n"
    "  lettrix-server serve [--config FILE] [--data-dir DIR] [--db URI] [--tcp HOST:PORT] [--http HOST:PORT]\n"
    "                       [--threads N]\n"
    "      runs the server in the foreground; port 0 picks a free port, and the first line on\n"
    "      standard output then says \"tcp_port=N http_port=M\"; N network threads (default: one\n"
    "      per core the process may run on)\n"
    "  lettrix-server migrate [--config FILE] [--data-dir DIR] --db URI\n"
    "      creates or upgrades the store's schema and exits\n"
    "  lettrix-server check-promo --data-dir DIR\n"
    "      checks the promo feed files and the house ads and exits non-zero on a fault\n"
    "  lettrix-server promo-stats [--config FILE] [--data-dir DIR] [--db URI]\n"
    "      prints the promo reports received, per report type and target\n"
    "  lettrix-server suggestions list | accept WORD... | reject WORD... [--config FILE] [--data-dir DIR] [--db URI]\n"
    "      lists the players' word suggestions (word, accounts, first day), or accepts words into the\n"
    "      move check (a running server takes them within seconds) or rejects them; either removes\n"
    "      their suggestions\n"
    "  lettrix-server --help | --version\n";

// Every option of the subcommands takes a value; each but --config is a setting of the config.
constexpr LettrixCommon::OptionRule optionRules[] = {
    {"--config", true}, {"--data-dir", true}, {"--db", true}, {"--tcp", true}, {"--http", true}, {"--threads", true},
};
constexpr std::pair<std::string_view, const char*> optionSettings[] = {
    {"--data-dir", "data_dir"}, {"--db", "db"},           {"--tcp", "tcp_listen"},
    {"--http", "http_listen"},  {"--threads", "threads"},
};

// The subcommand's options; nullopt (after a line on err) when they are malformed.
std::optional<ServerConfig> ParseOptions(std::span<const std::string> args, std::ostream& err) {
    using LettrixCommon::ArgumentKind;
    const std::vector<LettrixCommon::CommandArgument> arguments =
        LettrixCommon::ParseCommandArguments(args, {optionRules, false, true});
    ServerConfig config;
    // The config file first, so that the flags override it whatever their order.
    for (const LettrixCommon::CommandArgument& argument : arguments) {
        if (argument.kind != ArgumentKind::Option || argument.text != "--config") continue;
        if (auto error = LoadConfigFile(config, argument.value)) {
            err << "lettrix-server: " << *error << "\n";
            return std::nullopt;
        }
    }
    for (const LettrixCommon::CommandArgument& argument : arguments) {
        std::optional<std::string> error;
        if (argument.kind == ArgumentKind::MissingValue) {
            err << "lettrix-server: " << argument.text << " needs a value\n" << usage;
            return std::nullopt;
        }
        if (argument.kind != ArgumentKind::Option) {
            error = "unknown option " + argument.text;
        } else if (argument.text != "--config") {
            const auto setting = std::find_if(std::begin(optionSettings), std::end(optionSettings),
                                              [&](const auto& entry) { return entry.first == argument.text; });
            error = ApplySetting(config, setting->second, argument.value);
        }
        if (error) {
            err << "lettrix-server: " << *error << "\n" << usage;
            return std::nullopt;
        }
    }
    return config;
}

std::vector<std::u16string> LoadBotNames(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::vector<std::u16string> names;
    const auto text = LettrixGame::Utf8ToUtf16(bytes.str());
    if (text) {
        LettrixGame::ForEachLine(*text, [&](std::u16string_view line) {
            if (!line.empty() && line.size() <= 24) names.emplace_back(line);
        });
    }
    if (names.empty()) LogWarning("no computer player names in {}", path.string());
    return names;
}

int Serve(ServerConfig config, std::ostream& out) {
    // Several nodes: a move is echoed only once its checkpoint is durable, so that a node that
    // takes the table over after a crash never shows a board behind what the players saw.
    if (config.nodes) config.checkpointBeforeEcho = true;
    if (!InitCrypto()) {
        LogError("libsodium could not be initialised");
        return 1;
    }
    // Every session is a descriptor: take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::error_code folderError;
    std::filesystem::create_directories(config.dataDir, folderError);
    std::unique_ptr<Store> store =
        WithFaultHook(OpenStore(StoreUri(config), config.sqliteFullSync), config.storeFaultFile);
    store->Migrate();
    // The word lists first: a node's lease runs from when it joins, so the slow part of the start
    // comes before that.
    const std::filesystem::path contentDir = config.contentDir.empty() ? LettrixGame::ContentDir() : config.contentDir;
    const Dictionary dictionary(contentDir);
    dictionary.Accepted().ReplaceFromStore(store->AcceptedWords());
    const std::filesystem::path namesPath = config.botNamesFile.empty()
                                                ? std::filesystem::path(LETTRIX_SERVER_SOURCE_DIR) / "bot-names.txt"
                                                : config.botNamesFile;
    // Several nodes on one database: what the others keep copies of is announced on the bus.
    std::shared_ptr<BusOutbox> outbox;
    int32_t nodeId = 0;
    if (config.nodes) {
        if (!StoreUri(config).starts_with("postgres")) {
            LogError("nodes = true needs a PostgreSQL store (db = postgresql://...)");
            return 1;
        }
        outbox = std::make_shared<BusOutbox>();
        store = WithBusAnnouncements(std::move(store), outbox);
        nodeId = Nodes::Join(StoreUri(config), config.nodeLeaseSeconds);
        store->SetOwnerNode(nodeId);
    }
    const int64_t today = static_cast<int64_t>(std::time(nullptr)) / 86400;
    StoreSnapshot snapshot = store->Load(today - 1);
    store->Begin();
    const int32_t firstTableId = store->ReserveTableIds(tableIdBlock);
    store->Commit();

    // The shards first: the store thread and the game post to them until they are gone.
    Shards shards(config.threads > 0 ? config.threads : CoresGiven());
    ServerMetrics metrics(shards.Count());
    StoreWorker worker(std::move(store), &metrics.Store());
    auto game = std::make_unique<GameServer>(config, dictionary, worker, shards, metrics, LoadBotNames(namesPath));
    game->Load(std::move(snapshot), firstTableId, tableIdBlock);
    std::unique_ptr<Nodes> nodes;
    if (config.nodes) {
        nodes = std::make_unique<Nodes>(*game, game->Context(), StoreUri(config), outbox, nodeId);
        game->Context().nodes = nodes.get();
        nodes->Start();
    }
    std::atomic<bool> isReady{true};  // the store is open and loaded

    asio::io_context& hub = shards.Hub().Io();
    struct Listener {
        Shard* shard;
        std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    };
    std::vector<Listener> listeners;
    // Every network thread listens on each game port (SO_REUSEPORT): the kernel spreads the new
    // connections over their listeners, so accepting them is no one thread's work.
    const auto listen = [&](const ListenAddress& address, asio::ssl::context* tls) {
        const asio::ip::tcp::endpoint wanted(asio::ip::make_address(address.host), address.port);
        const bool isShared = shards.Count() > 1;
        // Sockets that share a port take the connections of any other process of this user that
        // listens there with the option too; a plain listener tried first keeps the old answer,
        // "address in use", when one does.
        if (isShared && address.port != 0) {
            asio::ip::tcp::acceptor probe(hub);
            probe.open(wanted.protocol());
            probe.set_option(asio::socket_base::reuse_address(true));
            probe.bind(wanted);
        }
        asio::ip::tcp::endpoint endpoint = wanted;
        for (int k = 0; k < shards.Count(); ++k) {
            Shard& shard = shards.At(k);
            auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(shard.Io());
            acceptor->open(endpoint.protocol());
            acceptor->set_option(asio::socket_base::reuse_address(true));
            if (isShared) acceptor->set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true));
            acceptor->bind(endpoint);
            acceptor->listen(asio::socket_base::max_listen_connections);
            // Port 0 picks a free port for the first listener; the others join it there.
            endpoint.port(acceptor->local_endpoint().port());
            asio::co_spawn(shard.Io(),
                           AcceptConnections(*acceptor, tls ? "game (TLS)" : "game",
                                             [&game, tls, &shard](asio::ip::tcp::socket socket) {
                                                 game->OnAccepted(std::move(socket), tls, shard);
                                             }),
                           asio::detached);
            listeners.push_back({&shard, std::move(acceptor)});
        }
        return endpoint.port();
    };
    std::vector<GamePort> ports;
    for (const ListenAddress& address : config.tcpListen) {
        const uint16_t port = listen(address, nullptr);
        const bool isDraining =
            std::find(config.drainingPorts.begin(), config.drainingPorts.end(), port) != config.drainingPorts.end();
        ports.push_back({port, !isDraining});
    }
    // The optional TLS listener: the same protocol inside TLS, for an app built to use it.
    std::unique_ptr<asio::ssl::context> tls;
    uint16_t tlsPort = 0;
    if (config.tlsListen) {
        tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        tls->use_certificate_chain_file(config.tlsCertificate.string());
        tls->use_private_key_file(config.tlsPrivateKey.string(), asio::ssl::context::pem);
        tlsPort = listen(*config.tlsListen, tls.get());
    }

    const PromoFeeds promo(config.dataDir);
    HttpSide http(hub, config, ports, promo, game->Http(), metrics, isReady);
    const std::optional<uint16_t> httpPort = http.Start();
    if (!httpPort) {
        LogError("the HTTP side cannot listen on {}:{}", config.httpListen.host, config.httpListen.port);
        return 1;
    }
    out << "tcp_port=" << (ports.empty() ? 0 : ports.front().port) << " http_port=" << *httpPort;
    if (tls) out << " tls_port=" << tlsPort;
    out << std::endl;
    LogInfo("listening: game on port {}, HTTP on port {}", ports.empty() ? 0 : ports.front().port, *httpPort);

    asio::signal_set signals(hub, SIGINT, SIGTERM);
    signals.async_wait([&](const std::error_code& error, int signal) {
        if (error) return;
        LogInfo("signal {}: stopping", signal);
        isReady = false;
        // Each listener is closed on its own thread, which runs its accept loop.
        for (Listener& listener : listeners) {
            listener.shard->Post([acceptor = listener.acceptor.get()] {
                std::error_code ignored;
                acceptor->close(ignored);
            });
        }
        http.Stop();
        game->Shutdown();
    });
    game->StartTimers();
    if (nodes) nodes->StartTimers();
    shards.Run();

    http.Stop();
    worker.Flush();
    if (nodes) nodes->Stop();
    LogInfo("stopped; the store is flushed");
    return 0;
}

int Migrate(const ServerConfig& config, std::ostream& out) {
    std::unique_ptr<Store> store = OpenStore(StoreUri(config), config.sqliteFullSync);
    out << "schema version " << store->Migrate() << "\n";
    return 0;
}

int CheckPromo(const ServerConfig& config, std::ostream& out, std::ostream& err) {
    const PromoFeeds promo(config.dataDir);
    for (const std::string& problem : promo.Problems()) err << problem << "\n";
    if (!promo.Problems().empty()) return 1;
    out << "promo files are sound\n";
    return 0;
}

// One line per report type and target: "TYPE TARGET COUNT", "-" for a report without a target.
int PromoStats(const ServerConfig& config, std::ostream& out) {
    std::unique_ptr<Store> store = OpenStore(StoreUri(config), config.sqliteFullSync);
    store->Migrate();
    for (const ReportTotal& total : store->ReportTotals())
        out << total.type << " " << (total.subject.empty() ? "-" : total.subject) << " " << total.count << "\n";
    return 0;
}

}  // namespace

int RunServerCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << usage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    if (command == "--version") {
        out << "lettrix-server " << LettrixGame::lettrixVersion << "\n";
        return 0;
    }
    if (command == "suggestions") {
        // The action, then its words up to the first option.
        if (args.size() < 2 || args[1].starts_with("--")) {
            err << "lettrix-server: suggestions needs list, accept or reject\n" << usage;
            return 2;
        }
        std::size_t firstOption = 2;
        while (firstOption < args.size() && !args[firstOption].starts_with("--")) ++firstOption;
        const std::optional<ServerConfig> config = ParseOptions(args.subspan(firstOption), err);
        if (!config) return 2;
        try {
            return RunSuggestions(*config, args[1], args.subspan(2, firstOption - 2), out, err);
        } catch (const std::exception& error) {
            LogError("{}", error.what());
            return 1;
        }
    }
    if (command != "serve" && command != "migrate" && command != "check-promo" && command != "promo-stats") {
        err << "lettrix-server: unknown command " << command << "\n" << usage;
        return 2;
    }
    const std::optional<ServerConfig> config = ParseOptions(args.subspan(1), err);
    if (!config) return 2;
    try {
        if (command == "serve") return Serve(*config, out);
        if (command == "migrate") return Migrate(*config, out);
        if (command == "promo-stats") return PromoStats(*config, out);
        return CheckPromo(*config, out, err);
    } catch (const std::exception& error) {
        LogError("{}", error.what());
        return 1;
    }
}

}  // namespace LettrixServer
