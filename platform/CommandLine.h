// The options every run of the app understands: headless runs, frame counts, screenshots,
// replay scripts and the data folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct RunOptions {
    bool isHeadless = false;
    std::optional<int> frames;  // headless: frames to run (default 1)
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> dataDir;
    bool wantsHelp = false;     // --help or -h: print the usage and stop
    bool wantsVersion = false;  // --version: print the version and stop
};

struct ParsedCommandLine {
    RunOptions options;
    std::string error;  // empty when the line was understood
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
inline constexpr const char* commandLineUsage =
    "usage: lettrix [--headless] [--frames N] [--screenshot FILE] [--script FILE] [--data-dir DIR] [--help] "
    "[--version]";

}  // namespace Platform
