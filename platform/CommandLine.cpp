// Each option takes its value from the next argument; anything unknown is an error, not ignored.
#include "platform/CommandLine.h"

#include "common/CommandArguments.h"

#include <charconv>

namespace Platform {
namespace {

// Turns the argument list into RunOptions in one pass over what ParseCommandArguments yields. This
// table names the accepted options, and those marked true take a value; a new entry also needs a
// branch in the chain below, or it is accepted and changes nothing. The first argument that does
// not fit ends the parse with a message, so callers check error before using options, which may be
// partly filled.
constexpr LettrixCommon::OptionRule optionRules[] = {
    {"--help"},         {"-h"},
    {"--version"},      {"--headless"},
    {"--frames", true}, {"--screenshot", true},
    {"--script", true}, {"--data-dir", true},
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    using LettrixCommon::ArgumentKind;
    ParsedCommandLine parsed;
    for (const LettrixCommon::CommandArgument& argument :
         LettrixCommon::ParseCommandArguments(arguments, {optionRules, false})) {
        const std::string& name = argument.text;
        if (argument.kind == ArgumentKind::MissingValue) {
            parsed.error = name + " needs a value";
            return parsed;
        }
        if (argument.kind != ArgumentKind::Option) {
            parsed.error = "unknown argument \"" + name + "\"";
            return parsed;
        }
        if (name == "--help" || name == "-h") {
            parsed.options.wantsHelp = true;
        } else if (name == "--version") {
            parsed.options.wantsVersion = true;
        } else if (name == "--headless") {
            parsed.options.isHeadless = true;
        } else if (name == "--frames") {
            const std::string& text = argument.value;
            int frames = 0;
            // from_chars stops at the first character that is not a digit, so "12x" leaves end
            // short of the text's end and is refused; "0" fails the lower bound, and a number too
            // large for int sets status.
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (status != std::errc{} || end != text.data() + text.size() || frames < 1) {
                parsed.error = "--frames needs a positive whole number, not \"" + text + "\"";
                return parsed;
            }
            parsed.options.frames = frames;
        } else if (name == "--screenshot") {
            parsed.options.screenshot = argument.value;
        } else if (name == "--script") {
            parsed.options.script = argument.value;
        } else if (name == "--data-dir") {
            parsed.options.dataDir = argument.value;
        }
    }
    return parsed;
}

}  // namespace Platform
