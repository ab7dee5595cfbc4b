// The command line, replay scripts, and the lettrix program run headless as a process.
#include "PlatformTestApp.h"
#include "TemporaryFolder.h"

#include "platform/CommandLine.h"
#include "platform/ImageCodecs.h"
#include "platform/Script.h"

#include "tests/platform/ProgramPaths.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fstream>

// Checks the command-line and script parsers by calling them directly, then starts the lettrix
// program as a child process and judges it by its exit status and the files it leaves. Both
// parsers report trouble as text in an error field that is empty on success, so the tables of bad
// input pin the exact wording. The process tests write a script into a temporary folder, pass its
// path through RunProgram and read the results back. POSIX leaves it to the program to declare
// environ, which hands this process's environment on to the child.
extern char** environ;

using namespace Platform;

namespace {

TEST(CommandLine, ReadsEveryOptionAndRefusesWhatItDoesNotKnow) {
    const ParsedCommandLine full = ParseCommandLine(
        {"--headless", "--frames", "90", "--screenshot", "out.png", "--script", "play.txt", "--data-dir", "/tmp/d"});
    ASSERT_EQ(full.error, "");
    EXPECT_TRUE(full.options.isHeadless);
    EXPECT_EQ(full.options.frames, 90);
    EXPECT_EQ(full.options.screenshot, std::filesystem::path("out.png"));
    EXPECT_EQ(full.options.script, std::filesystem::path("play.txt"));
    EXPECT_EQ(full.options.dataDir, std::filesystem::path("/tmp/d"));
    // No arguments at all is a valid command line, not an error.
    EXPECT_EQ(ParseCommandLine({}).error, "");
    EXPECT_TRUE(ParseCommandLine({"--headless", "--help"}).options.wantsHelp);
    EXPECT_TRUE(ParseCommandLine({"--version"}).options.wantsVersion);
    EXPECT_FALSE(ParseCommandLine({"--help"}).options.wantsVersion);

    // A number must fill the whole value, so "12x" is refused rather than read as 12, and an
    // option at the end of the line has no value to take.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--frames", "0"}, "--frames needs a positive whole number, not \"0\""},
        {{"--frames", "12x"}, "--frames needs a positive whole number, not \"12x\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--fullscreen"}, "unknown argument \"--fullscreen\""},
        {{"stray"}, "unknown argument \"stray\""},
    };
    for (const auto& [arguments, error] : bad) {
        SCOPED_TRACE(error);
        EXPECT_EQ(ParseCommandLine(arguments).error, error);
    }
}

TEST(Script, ParsesEachActionAndSkipsCommentsAndBlankLines) {
    // The eight lines give six actions, as the comment and the blank line yield none. The \r\n
    // after Escape checks that a Windows line end does not become part of the key's name.
    const ParsedScript script = ParseScript(
        "# a player's try\nclick 270 480\n\ndrag 10 20 30.5 40\nkey Escape\r\n"
        "text Привет, мир\nwait 1.5\nshot after.png\n");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.actions.size(), 6u);
    // std::get throws when the variant holds another type, so these lines check the kind and order
    // of the actions as well as their values.
    EXPECT_EQ(std::get<ClickAction>(script.actions[0]).at, (Vector2{270, 480}));
    EXPECT_EQ(std::get<DragAction>(script.actions[1]).to, (Vector2{30.5f, 40}));
    EXPECT_EQ(std::get<KeyAction>(script.actions[2]).key, Key::Back);
    // The text action takes the rest of its line, comma and space included, and turns it from
    // UTF-8 into UTF-16.
    EXPECT_EQ(std::get<TextAction>(script.actions[3]).text, u"Привет, мир");
    EXPECT_EQ(std::get<WaitAction>(script.actions[4]).seconds, 1.5);
    EXPECT_EQ(std::get<ShotAction>(script.actions[5]).file, std::filesystem::path("after.png"));
}

TEST(Script, StopsAtTheFirstLineItDoesNotUnderstand) {
    // Line numbers count from 1. In the second case the first line is good, yet no actions may
    // come back, so a script with an error is never half played. The byte C3 opens a two-byte
    // UTF-8 sequence that the line end cuts short.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"click 1\n", "line 1: click takes 2 numbers"},
        {"click 1 2\nclick 1 two\n", "line 2: not a number: \"two\""},
        {"wait -1\n", "line 1: wait takes a time of zero or more seconds"},
        {"key Space\n", "line 1: key takes one of Escape, Backspace, Enter, Left, Right, Up, Down"},
        {"shot\n", "line 1: shot takes one file name"},
        {"tap 1 2\n", "line 1: unknown action \"tap\""},
        {"text \xC3\n", "line 1: text is not valid UTF-8"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const ParsedScript script = ParseScript(text);
        EXPECT_EQ(script.error, error);
        EXPECT_TRUE(script.actions.empty());
    }
}

// Starts the program, waits for it to end and returns its exit status. The result is -1 if it
// could not be started or was ended by a signal, so neither can pass for a status the program
// chose.
int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(lettrixProgramPath)};
    // The pointers refer to the caller's strings, which must stay alive until the spawn; the list
    // starts with the program's path and has to end with a null pointer.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, lettrixProgramPath, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LettrixProgram, RunsHeadlessWithAScriptAndSavesTheLastFrame) {
    TemporaryFolder folder;
    // The unnamed stream closes at the end of the statement, so the script is complete on disk
    // before the child opens it.
    std::ofstream(folder / "play.txt") << "click 270 480\nwait 0.2\nshot " << (folder / "middle.png").string() << "\n";
    const auto last = folder / "last.png";
    ASSERT_EQ(RunProgram({"--headless", "--frames", "3", "--screenshot", last.string(), "--script",
                          (folder / "play.txt").string(), "--data-dir", (folder / "data").string()}),
              0);
    const auto image = LoadImageFile(last);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    EXPECT_TRUE(LoadImageFile(folder / "middle.png").has_value());
    // The test never creates the data folder, so finding the log there shows that the program made
    // it and obeyed --data-dir.
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "lettrix.log"));
}

TEST(LettrixProgram, RefusesABadScriptOrCommandLineWithStatusTwo) {
    TemporaryFolder folder;
    std::ofstream(folder / "bad.txt") << "click here\n";
    // The script file exists but fails to parse, while the next call names a file that does not
    // exist; both must end in the same status.
    EXPECT_EQ(
        RunProgram({"--headless", "--script", (folder / "bad.txt").string(), "--data-dir", folder.Path().string()}), 2);
    EXPECT_EQ(RunProgram({"--headless", "--script", (folder / "missing.txt").string()}), 2);
    EXPECT_EQ(RunProgram({"--frames", "3"}), 2);  // only headless
    EXPECT_EQ(RunProgram({"--colour", "blue"}), 2);
}

}  // namespace
