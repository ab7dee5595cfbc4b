// The command-line parser: options from the table, values from the next argument, words, and
// the unknown and incomplete options left in their place for the program to report.
#include "common/CommandArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LettrixCommon {
namespace {

// Both tests feed lists of argument strings to `ParseCommandArguments` and compare the whole
// result, so kind, name, value and order must all match. They share this option table, in which
// `--frames` and `--dict` take a value and the other two do not. The first test covers ordinary
// command lines, the second the mode in which an unknown option also takes the next argument as
// its value.
constexpr OptionRule rules[] = {{"--headless"}, {"-h"}, {"--frames", true}, {"--dict", true}};

using Kind = ArgumentKind;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // Decides how a stray argument comes back: as a `Word` when true, as `Unknown` when false.
    bool takesWords;
    std::vector<CommandArgument> expected;
};

TEST(CommandArguments, SortsOptionsValuesWordsAndProblemsInOrder) {
    // With words taken, an unlisted `-x` is still a word while an unlisted `--fast` is unknown, so
    // the double dash makes the difference. A valued option takes the next argument whatever it
    // looks like: `--frames --headless` gives one entry, not two.
    const std::vector<Case> cases = {
        {"nothing", {}, true, {}},
        {"flag and valued option",
         {"--headless", "--frames", "3"},
         true,
         {{Kind::Option, "--headless", ""}, {Kind::Option, "--frames", "3"}}},
        {"a value may look like an option",
         {"--frames", "--headless"},
         true,
         {{Kind::Option, "--frames", "--headless"}}},
        {"a repeated option is kept each time",
         {"--dict", "a", "--dict", "b"},
         true,
         {{Kind::Option, "--dict", "a"}, {Kind::Option, "--dict", "b"}}},
        {"value missing at the end",
         {"--headless", "--frames"},
         true,
         {{Kind::Option, "--headless", ""}, {Kind::MissingValue, "--frames", ""}}},
        {"unknown long option, then the rest still sorted",
         {"--fast", "--headless"},
         true,
         {{Kind::Unknown, "--fast", ""}, {Kind::Option, "--headless", ""}}},
        {"no --name=value form", {"--frames=3"}, true, {{Kind::Unknown, "--frames=3", ""}}},
        {"words where taken",
         {"check", "кот", "-x"},
         true,
         {{Kind::Word, "check", ""}, {Kind::Word, "кот", ""}, {Kind::Word, "-x", ""}}},
        {"words where none are taken",
         {"stray", "-h"},
         false,
         {{Kind::Unknown, "stray", ""}, {Kind::Option, "-h", ""}}},
        {"a problem does not hide what came before",
         {"--frames", "0", "--bogus"},
         false,
         {{Kind::Option, "--frames", "0"}, {Kind::Unknown, "--bogus", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `EXPECT_EQ` lets the loop go on, so one run reports each failing case under its traced
        // name.
        EXPECT_EQ(ParseCommandArguments(c.arguments, {rules, c.takesWords}), c.expected);
    }
}

TEST(CommandArguments, OnALineOfPairsAnUnknownOptionTakesItsValueAlong) {
    const std::vector<Case> cases = {
        {"unknown with a value",
         {"--colour", "blue", "--frames", "3"},
         false,
         {{Kind::Unknown, "--colour", "blue"}, {Kind::Option, "--frames", "3"}}},
        {"unknown last",
         {"--frames", "3", "--colour"},
         false,
         {{Kind::Option, "--frames", "3"}, {Kind::MissingValue, "--colour", ""}}},
        {"a word is an unknown option", {"stray", "x"}, false, {{Kind::Unknown, "stray", "x"}}},
        {"a lone word lacks its value", {"stray"}, false, {{Kind::MissingValue, "stray", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third setting turns on the pairs mode. There `--colour blue` becomes one `Unknown`
        // entry holding both, and a name with nothing after it is `MissingValue` even though the
        // table does not list it.
        EXPECT_EQ(ParseCommandArguments(c.arguments, {rules, c.takesWords, true}), c.expected);
    }
}

}  // namespace
}  // namespace LettrixCommon
