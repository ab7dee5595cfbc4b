// Each option takes its value from the next argument; anything unknown is an error, not ignored.
#include "platform/CommandLine.h"

#include <charconv>

namespace Platform {

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        auto value = [&]() -> const std::string& { return arguments[++i]; };
        if (argument == "--help" || argument == "-h") {
            parsed.options.wantsHelp = true;
        } else if (argument == "--version") {
            parsed.options.wantsVersion = true;
        } else if (argument == "--headless") {
            parsed.options.isHeadless = true;
        } else if (argument == "--frames" && hasValue) {
            const std::string& text = value();
            int frames = 0;
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), frames);
            if (status != std::errc{} || end != text.data() + text.size() || frames < 1) {
                parsed.error = "--frames needs a positive whole number, not \"" + text + "\"";
                return parsed;
            }
            parsed.options.frames = frames;
        } else if (argument == "--screenshot" && hasValue) {
            parsed.options.screenshot = value();
        } else if (argument == "--script" && hasValue) {
            parsed.options.script = value();
        } else if (argument == "--data-dir" && hasValue) {
            parsed.options.dataDir = value();
        } else {
            const bool takesValue = argument == "--frames" || argument == "--screenshot" || argument == "--script" ||
                                    argument == "--data-dir";
            parsed.error = takesValue ? argument + " needs a value" : "unknown argument \"" + argument + "\"";
            return parsed;
        }
    }
    return parsed;
}

}  // namespace Platform
