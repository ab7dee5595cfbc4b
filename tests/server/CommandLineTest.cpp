// The lettrix-server program's subcommands other than serve: help, migrate, check-promo, the word
// suggestions, bad usage.
#include "tests/server/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace LettrixServer {
namespace {

// The status stays -1 unless the process ended by a normal exit, so an abnormal end can't pass for
// one of the codes 0, 1 or 2 that the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The shell runs the binary and sends both streams to files in the test's own directory. Each call
// overwrites those files, so the texts are read back into the Outcome before the next run. The
// arguments go in unquoted: the shell splits them at spaces, and a new case must not rely on
// quoting here.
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
    // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(out), read(err)};
}

// Help goes to standard output with status 0, while bad usage goes to standard error with status
// 2. Status 1 is left for well-formed commands whose work fails, as the next test shows.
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
    // The first run creates the store, the second finds it there; both must report the same
    // version, so migrating again does no harm.
    EXPECT_EQ(RunServer(dir, "migrate --db " + db).out, "schema version 2\n");
    EXPECT_EQ(RunServer(dir, "migrate --db " + db).out, "schema version 2\n");
    // The command line is well formed but the host does not exist, so this is a failure of the
    // work, status 1, not bad usage.
    EXPECT_EQ(RunServer(dir, "migrate --db postgresql:///nothing?host=/nonexistent").status, 1);

    std::filesystem::create_directories(dir.Path() / "promo");
    EXPECT_EQ(RunServer(dir, "check-promo --data-dir " + dir.Path().string()).status, 0);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server reads it.
    std::ofstream(dir.Path() / "promo" / "banner.xml")
        << R"(<?xml version="1.0"?><Banners><B><ButtonURL>javascript:x</ButtonURL>)"
           "<ImageURL>https://h/i.png</ImageURL><BundleName>a</BundleName></B></Banners>";
    const Outcome faulty = RunServer(dir, "check-promo --data-dir " + dir.Path().string());
    EXPECT_EQ(faulty.status, 1);
    EXPECT_NE(faulty.err.find("promo/banner.xml: item 1: ButtonURL"), std::string::npos) << faulty.err;
}

TEST(CommandLine, ReviewsWordSuggestionsAndRefusesWhatIsNoWord) {
    TempDir dir;
    const std::string where = " --data-dir " + dir.Path().string();
    EXPECT_EQ(RunServer(dir, "suggestions list" + where).out, "");
    struct Case {
        std::string args, expected;
    };
    const std::vector<Case> refused = {
        {"suggestions", "suggestions needs list, accept or reject"},
        {"suggestions keep слово", "suggestions list | accept WORD... | reject WORD..."},
        {"suggestions accept", "needs at least one word"},
        {"suggestions list слово", "takes no words"},
        {"suggestions accept слово Word", "\"Word\" is not a word"},
        {"suggestions accept ё", "\"ё\" is not a word"},
        {"suggestions reject а", "\"а\" is not a word"},
    };
    // One bad word is enough to refuse the whole call, and the message quotes that word: for
    // "accept слово Word" it names only Word.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args);
        const Outcome outcome = RunServer(dir, c.args + where);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.expected), std::string::npos) << outcome.err;
    }
    // The list was empty above, so accepting does not need an earlier suggestion. Rejecting ъо
    // right after accepting it must work too.
    const Outcome accepted = RunServer(dir, "suggestions accept ъо ъе" + where);
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_EQ(accepted.out, "accepted 2 words\n");
    EXPECT_EQ(RunServer(dir, "suggestions reject ъо" + where).out, "rejected 1 word\n");
}

}  // namespace
}  // namespace LettrixServer
