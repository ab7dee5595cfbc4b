// Every program says the build's one version, and still helps.
#include "tests/app/ProgramPaths.h"

#include "engine/Version.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace {

// Runs the game, the engine and the server as separate processes and compares what they print with
// the version constant compiled into this test. RunProgram collects standard output and the exit
// status through a pipe, and one table drives the same checks for the three programs.
struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
    const std::string command = program + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // The default status of -1 marks a program that could not be started.
    if (pipe == nullptr) return {};
    ProgramRun run;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ProgramVersion, EveryProgramPrintsTheBuildsVersion) {
    // The whole string must match: "1.2.3" passes, "1.2" and "1.2.3-x" do not. It stops the test
    // because the comparisons below rely on this constant.
    ASSERT_TRUE(std::regex_match(std::string(LettrixGame::lettrixVersion), std::regex(R"(\d+\.\d+\.\d+)")))
        << LettrixGame::lettrixVersion;
    struct Program {
        const char* name;
        const char* path;
        const char* helpLine;  // a line of its --help
    };
    const std::array<Program, 3> programs{{
        {"lettrix", gameProgramPath, "usage: lettrix"},
        {"lettrix-engine", engineProgramPath, "lettrix-engine best-move"},
        {"lettrix-server", serverProgramPath, "lettrix-server serve"},
    }};
    for (const Program& program : programs) {
        const ProgramRun version = RunProgram(program.path, "--version");
        EXPECT_EQ(version.status, 0) << program.name;
        // Full equality, so extra output or a missing line break fails too.
        EXPECT_EQ(version.out, std::string(program.name) + " " + std::string(LettrixGame::lettrixVersion) + "\n");
        const ProgramRun help = RunProgram(program.path, "--help");
        EXPECT_EQ(help.status, 0) << program.name;
        EXPECT_NE(help.out.find(program.helpLine), std::string::npos) << program.name << ": " << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << program.name << ": " << help.out;
    }
}

}  // namespace
