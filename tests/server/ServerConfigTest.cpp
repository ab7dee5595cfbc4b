// Config files and settings of the server.
#include "server/ServerConfig.h"

#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace LettrixServer {
namespace {

// Writes small config files into a temporary folder, loads each into a fresh ServerConfig and
// compares the settings or the error text; the last test checks the store address without a file.
// LoadConfigFile gives nullopt on success and a message otherwise.
TEST(ServerConfig, ReadsKeysCommentsAndListenLists) {
    TempDir dir;
    const auto path = dir.Path() / "server.conf";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "# developer config\n"
                           "tcp_listen = 127.0.0.1:7284, 127.0.0.1:7272\n"
                           "http_listen=127.0.0.1:0\n"
                           "  move_seconds = 5.5   # short games\n"
                           "bots_enabled = false\n"
                           "\n";
    ServerConfig config;
    EXPECT_EQ(LoadConfigFile(config, path), std::nullopt);
    EXPECT_EQ(config.tcpListen, (std::vector<ListenAddress>{{"127.0.0.1", 7284}, {"127.0.0.1", 7272}}));
    // Port 0 is a valid setting, unlike 70000 in the next test, which is above the highest port,
    // 65535.
    EXPECT_EQ(config.httpListen, (ListenAddress{"127.0.0.1", 0}));
    EXPECT_DOUBLE_EQ(config.moveSeconds, 5.5);
    EXPECT_FALSE(config.botsEnabled);
}

TEST(ServerConfig, NamesTheLineOfABadSetting) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"colour = blue\n", "server.conf:1: unknown setting \"colour\""},
        {"\nmove_seconds = soon\n", "server.conf:2: bad value for \"move_seconds\""},
        {"tcp_listen = 127.0.0.1:70000\n", "bad value for \"tcp_listen\""},
        {"just words\n", "server.conf:1: expected key = value"},
        {"max_connections = -1\n", "bad value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = dir.Path() / "server.conf";
        std::ofstream(path) << c.text;
        ServerConfig config;
        const auto error = LoadConfigFile(config, path);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.expected), std::string::npos) << *error;
    }
}

TEST(ServerConfig, LaterLinesOverrideEarlierOnes) {
    TempDir dir;
    struct Case {
        const char* text;
        double moveSeconds;
        bool botsEnabled;
    };
    // The third case never sets move_seconds, so 116 is the value a fresh config starts with. It
    // also shows that off and on work as switch values and that carriage returns and trailing
    // comments are ignored. In the second case the commented-out 9 must not replace the 5.
    const std::vector<Case> cases = {
        {"move_seconds = 5\nmove_seconds = 7\n", 7, true},
        {"move_seconds = 5\n\n# move_seconds = 9\n   \n", 5, true},
        {"bots_enabled = off\r\nbots_enabled = on # again\r\n", 116, true},
        {"\tmove_seconds\t=\t3", 3, true},  // tabs and no newline at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto path = dir.Path() / "server.conf";
        std::ofstream(path) << c.text;
        // A new config for each case keeps settings of the previous one from hiding a missing
        // assignment.
        ServerConfig config;
        ASSERT_EQ(LoadConfigFile(config, path), std::nullopt);
        EXPECT_DOUBLE_EQ(config.moveSeconds, c.moveSeconds);
        EXPECT_EQ(config.botsEnabled, c.botsEnabled);
    }
}

// While db is left at its default, the address is built from dataDir; once db is set, it is
// returned unchanged and dataDir plays no part.
TEST(ServerConfig, PutsTheDefaultStoreInTheDataFolder) {
    ServerConfig config;
    config.dataDir = "/srv/lettrix";
    EXPECT_EQ(StoreUri(config), "sqlite:/srv/lettrix/lettrix.db");
    config.db = "postgresql://localhost/lettrix";
    EXPECT_EQ(StoreUri(config), "postgresql://localhost/lettrix");
}

}  // namespace
}  // namespace LettrixServer
