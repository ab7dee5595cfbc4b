// The command lines of our programs: options from a table, each with or without a value in
// the next argument ("--frames 3", never "--frames=3"), and plain words. The parser only sorts
// the arguments; each program checks them in order and words its own messages, so the first
// problem on the line is the one reported.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixCommon {

struct OptionRule {
    std::string_view name;  // "--frames"; "-h" is an option of its own
    bool takesValue = false;
};

struct CommandArgumentRules {
    std::span<const OptionRule> options;
    // False: a word that is not an option is reported as unknown, like an unknown "--word".
    bool takesWords = true;
    // True: every option takes a value, so an unknown one takes the next argument with it (and
    // is MissingValue when last) — a line of "--name value" pairs only.
    bool unknownTakesValue = false;
};

enum class ArgumentKind {
    Option,        // a known option (with its value when it takes one)
    Word,          // a plain argument
    Unknown,       // an option not in the table (or a word where none is taken)
    MissingValue,  // a known option that takes a value, last on the line
};

struct CommandArgument {
    ArgumentKind kind = ArgumentKind::Word;
    std::string text;   // the option's name or the word as given
    std::string value;  // an option's value
    bool operator==(const CommandArgument&) const = default;
};

// Every argument, in order. An argument starting with "--" is an option, known or not; any other
// argument is a word unless the table names it.
std::vector<CommandArgument> ParseCommandArguments(std::span<const std::string> arguments,
                                                   const CommandArgumentRules& rules);

}  // namespace LettrixCommon
