/*
 * Walks the arguments once, left to right, and makes one item of each, except that a value is
 * folded into the item of the option before it. Options match the table by their whole text, so
 * "--frames=3" does not match a rule named "--frames". A problem only sets the item's kind and the
 * walk goes on.
 */
#include "common/CommandArguments.h"

#include <algorithm>

namespace LettrixCommon {

std::vector<CommandArgument> ParseCommandArguments(std::span<const std::string> arguments,
                                                   const CommandArgumentRules& rules) {
    std::vector<CommandArgument> parsed;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        const auto rule = std::find_if(rules.options.begin(), rules.options.end(),
                                       [&](const OptionRule& option) { return option.name == argument; });
        CommandArgument item;
        item.text = argument;
        if (rule == rules.options.end()) {
            const bool isWord = !argument.starts_with("--") && rules.takesWords;
            item.kind = isWord ? ArgumentKind::Word : ArgumentKind::Unknown;
            if (!isWord && rules.unknownTakesValue) {
                // Stepping k here keeps the value from being read again as an argument.
                if (k + 1 < arguments.size()) item.value = arguments[++k];
                else item.kind = ArgumentKind::MissingValue;
            }
        } else if (!rule->takesValue) {
            item.kind = ArgumentKind::Option;
        } else if (k + 1 < arguments.size()) {
            item.kind = ArgumentKind::Option;
            // The value is taken whatever it looks like: "--frames --help" gives "--frames" the
            // value "--help".
            item.value = arguments[++k];
        } else {
            item.kind = ArgumentKind::MissingValue;
        }
        parsed.push_back(std::move(item));
    }
    return parsed;
}

}  // namespace LettrixCommon
