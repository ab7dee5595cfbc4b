// The lettrix-server program's subcommands other than serve: help, migrate, check-promo, bad usage.
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace LettrixServer {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome RunServer(const TempDir& dir, const std::string& args) {
    const auto out = dir.Path() / "out.txt";
    const auto err = dir.Path() / "err.txt";
    const std::string command =
        std::string(LETTRIX_SERVER_BINARY) + " " + args + " > " + out.string() + " 2> " + err.string();
    const int raw = std::system(command.c_str());
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

TEST(CommandLine, HelpsAndRefusesBadUsage) {
    TempDir dir;
    const Outcome help = RunServer(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lettrix-server serve"), std::string::npos);
    struct Case {
        const char* args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"", "usage:"},
        {"play", "unknown command play"},
        {"serve --tcp", "--tcp needs a value"},
        {"serve --colour blue", "unknown option --colour"},
        {"serve --tcp nowhere", "bad value for \"tcp_listen\""},
        {"serve --config /nonexistent/server.conf", "cannot read config file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = RunServer(dir, c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << outcome.err;
    }
}

TEST(CommandLine, MigratesAStoreOnceAndChecksPromoFiles) {
    TempDir dir;
    const std::string db = "sqlite:" + (dir.Path() / "lettrix.db").string();
    EXPECT_EQ(RunServer(dir, "migrate --db " + db).out, "schema version 1\n");
    EXPECT_EQ(RunServer(dir, "migrate --db " + db).out, "schema version 1\n");
    EXPECT_EQ(RunServer(dir, "migrate --db postgresql:///nothing?host=/nonexistent").status, 1);

    std::filesystem::create_directories(dir.Path() / "promo");
    EXPECT_EQ(RunServer(dir, "check-promo --data-dir " + dir.Path().string()).status, 0);
    std::ofstream(dir.Path() / "promo" / "banner.xml")
        << R"(<?xml version="1.0"?><Banners><B><ButtonURL>javascript:x</ButtonURL>)"
           "<ImageURL>https://h/i.png</ImageURL><BundleName>a</BundleName></B></Banners>";
    const Outcome faulty = RunServer(dir, "check-promo --data-dir " + dir.Path().string());
    EXPECT_EQ(faulty.status, 1);
    EXPECT_NE(faulty.err.find("promo/banner.xml: item 1: ButtonURL"), std::string::npos) << faulty.err;
}

}  // namespace
}  // namespace LettrixServer
