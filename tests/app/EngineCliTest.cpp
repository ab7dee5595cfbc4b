// lettrix-engine: answers on small word lists worked out by hand, every kind of bad input, batch
// alignment, and the real program on the shipped lists.
#include "app/EngineCli.h"
#include "tests/app/ProgramPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

namespace fs = std::filesystem;

// Checks the lettrix-engine command line at two levels. RunCli calls RunEngineCli inside the test
// process with string streams, so the exit status, the output and the error text come back
// together and can be compared exactly. The fixture writes tiny word lists into a temporary folder
// before a test and removes the folder afterwards, which keeps the expected answers small enough
// to work out by hand. The last test starts the built program through the shell with RunProgram,
// whose err stays empty because standard error is discarded there.
struct CliResult {
    int status = 0;
    std::string out;
    std::string err;
};

CliResult RunCli(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunEngineCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

class EngineCliTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("lettrix-cli-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        catList_ = Write("cat.txt", "кот\n");
        fullList_ = Write("full.txt", "кот\nкошка\nток\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
    std::string catList_;
    std::string fullList_;
};

// "ко" on the middle row; the only word of the list is "кот".
constexpr const char* twoLetters = "...../...../ко.../...../.....";

TEST_F(EngineCliTest, BestMoveAnswersWithTheCellLetterAndWord) {
    const CliResult found = RunCli({"best-move", "--dict", catList_, "--difficulty", "3", "--board", twoLetters});
    EXPECT_EQ(found.status, 0) << found.err;
    // Cells are tried by column from the left, each column from the bottom: (1,1) is the first
    // empty cell next to the "о".
    EXPECT_EQ(found.out, "1 1 т кот\n");

    // With its one word already used, the list has no answer left: that prints "none" and still
    // exits with 0.
    const CliResult used =
        RunCli({"best-move", "--dict", catList_, "--difficulty", "3", "--board", twoLetters, "--used", "кот"});
    EXPECT_EQ(used.status, 0) << used.err;
    EXPECT_EQ(used.out, "none\n");
}

TEST_F(EngineCliTest, BatchModeKeepsOneOutputLinePerInputLine) {
    const std::string input = std::string("3 ") + twoLetters + " -\n" + "7 " + twoLetters + " -\n" + "3 " + twoLetters +
                              " кот\n" + "3 " + twoLetters + "\n";
    const CliResult result = RunCli({"best-move", "--dict", catList_}, input);
    // One bad line is enough for status 2, though the lines after it are still answered.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "1 1 т кот\nerror\nnone\nerror\n");
    EXPECT_NE(result.err.find("lettrix-engine: line 2: difficulty"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("lettrix-engine: line 4: expected"), std::string::npos) << result.err;
}

TEST_F(EngineCliTest, CheckScansTheLastListAndTheUsedWords) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The last --dict decides: "кошка" is only in the full list, so swapping the two lists turns 1
    // into 0. A used word gives 0 even though it is listed.
    const std::vector<Case> cases = {
        {{"check", "--dict", catList_, "--dict", fullList_, "кошка"}, "1\n"},
        {{"check", "--dict", fullList_, "--dict", catList_, "кошка"}, "0\n"},
        {{"check", "--dict", fullList_, "--used", "кот,ток", "ток"}, "0\n"},
        {{"check", "--dict", fullList_, "--used", "кот", "ток"}, "1\n"},
        {{"check", "--dict", fullList_, "кто"}, "0\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        // A "0" is an answer, not a failure, so the status is 0 for it too.
        EXPECT_EQ(result.status, 0) << c.args.back() << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

TEST_F(EngineCliTest, StatsCountsWordsAndBytes) {
    const CliResult result = RunCli({"stats", "--dict", fullList_});
    ASSERT_EQ(result.status, 0) << result.err;
    // A backward search from position 0 can match only there, so this asks whether the output
    // starts with the word count.
    EXPECT_EQ(result.out.rfind("words 3\n", 0), 0u) << result.out;
    for (const char* key : {"forward-nodes ", "inverted-nodes ", "forward-bytes ", "inverted-bytes ",
                            "search-index-bytes ", "total-bytes "}) {
        // The leading line break makes the key start a line; the number after it is left
        // unchecked.
        EXPECT_NE(result.out.find(std::string("\n") + key), std::string::npos) << key;
    }
}

TEST_F(EngineCliTest, EveryBadInputNamesTheProblemAndExitsWithTwo) {
    const std::string missing = (dir_ / "missing.txt").string();
    const std::string latin = Write("latin.txt", "кот\ncat\n");
    struct Case {
        std::vector<std::string> args;
        std::string problem;  // part of the one line on standard error
    };
    // The first board has four rows; the second has four cells in row 3, counting from 1.
    // Difficulty 4 is a number out of range while "x" is no number, and the two get different
    // messages.
    const std::vector<Case> cases = {
        {{"best-move", "--dict", catList_, "--difficulty", "3", "--board", "...../...../ко.../....."}, "5 rows"},
        {{"best-move", "--dict", catList_, "--difficulty", "3", "--board", "...../...../ко../...../....."}, "row 3"},
        {{"best-move", "--dict", catList_, "--difficulty", "3", "--board", "...../...../кo.../...../....."},
         "neither a letter"},
        {{"best-move", "--dict", catList_, "--difficulty", "3", "--board", "...../...../кё.../...../....."},
         "neither a letter"},
        {{"best-move", "--dict", catList_, "--difficulty", "4", "--board", twoLetters}, "difficulty must be"},
        {{"best-move", "--dict", catList_, "--difficulty", "x", "--board", twoLetters}, "integer"},
        {{"best-move", "--dict", catList_, "--board", twoLetters}, "--difficulty"},
        {{"best-move", "--dict", catList_, "--difficulty", "1", "--board", twoLetters, "--used", "ко,cat"},
         "outside а-я"},
        {{"best-move", "--dict", missing, "--difficulty", "1", "--board", twoLetters}, "missing.txt"},
        {{"best-move", "--dict", latin, "--difficulty", "1", "--board", twoLetters}, "latin.txt"},
        {{"best-move", "--dict"}, "needs a value"},
        {{"best-move", "--fast"}, "unknown option --fast"},
        {{"check", "--dict", catList_}, "exactly one WORD"},
        {{"check", "--dict", missing, "кот"}, "missing.txt"},
        {{"rank", "many"}, "integer"},
        {{"shuffle"}, "unknown command 'shuffle'"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_TRUE(result.out.empty()) << c.problem << ": " << result.out;
        EXPECT_EQ(result.err.rfind("lettrix-engine: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << "expected '" << c.problem << "' in " << result.err;
        // Exactly one line break: the message is a single line with no usage text after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// The program itself, on the shipped lists: exit status and streams as a caller sees them.
CliResult RunProgram(const std::string& arguments) {
    // The shell splits this string, so a caller puts its own quotes around a board.
    const std::string command = std::string(engineProgramPath) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, {}, {}};
    CliResult result;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    // pclose waits for the shell and returns a wait status, not an exit code. It comes after the
    // read loop, so the output has been drained first.
    const int status = ::pclose(pipe);
    // Only a normal exit carries an exit code; anything else becomes -1, which no test expects.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(EngineProgramTest, AnswersOnTheShippedLists) {
    const CliResult help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("lettrix-engine best-move"), std::string::npos);

    // The start word fills the middle row and is passed as used, so the move has to form another
    // word.
    const CliResult move = RunProgram("best-move --difficulty 3 --board '...../...../сонет/...../.....' --used сонет");
    EXPECT_EQ(move.status, 0);
    // "X Y LETTER WORD": a letter placed next to the start word, in an empty row.
    int x = -1;
    int y = -1;
    // 127 characters and the closing zero fill the buffer exactly. The scan set reads up to the
    // line break, so letter, space and word land here together.
    char letterAndWord[128] = {};
    // An answer of "none" would convert nothing and return 0, which stops the test here.
    ASSERT_EQ(std::sscanf(move.out.c_str(), "%d %d %127[^\n]", &x, &y, letterAndWord), 3) << move.out;
    EXPECT_TRUE(x >= 0 && x < 5 && (y == 1 || y == 3)) << move.out;

    EXPECT_EQ(RunProgram("check сонет").out, "1\n");
    EXPECT_EQ(RunProgram("check --used сонет сонет").out, "0\n");
    EXPECT_EQ(RunProgram("best-move --difficulty 9 --board '...../...../сонет/...../.....'").status, 2);
}

}  // namespace
}  // namespace LettrixGame
