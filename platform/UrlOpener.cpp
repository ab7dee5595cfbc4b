// A link is passed as one argument to xdg-open, never through a shell, and must not look like
// an option; control characters and spaces are refused outright.
#include "platform/UrlOpener.h"

#include "platform/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

extern char** environ;

namespace Platform {

UrlOpener::UrlOpener() : launcher_(Spawn) {}

bool UrlOpener::IsAllowed(std::string_view url) {
    auto startsWithIgnoringCase = [&](std::string_view prefix) {
        return url.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!startsWithIgnoringCase("http://") && !startsWithIgnoringCase("https://") && !startsWithIgnoringCase("mailto:"))
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

bool UrlOpener::Open(std::string_view url, FailureHandler onFailure) {
    if (!IsAllowed(url)) {
        Log::Warning("refused to open a link that is not http, https or mailto");
        if (onFailure) onFailure();
        return false;
    }
    ReapFinished();
    const pid_t child = launcher_({"xdg-open", std::string(url)});
    if (child <= 0) {
        if (onFailure) onFailure();
        return false;
    }
    children_.push_back({child, std::move(onFailure)});
    return true;
}

void UrlOpener::ReapFinished() {
    std::vector<FailureHandler> failed;
    std::erase_if(children_, [&failed](Child& child) {
        int status = 0;
        const pid_t ended = ::waitpid(child.pid, &status, WNOHANG);
        if (ended == 0) return false;  // still running
        // -1: not ours to wait for (a stand-in launcher); nothing is known of its outcome.
        const bool hasFailed = ended == child.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (hasFailed) {
            Log::Warning("the link opener ended with a failure");
            if (child.onFailure) failed.push_back(std::move(child.onFailure));
        }
        return true;
    });
    // Told after the list is settled: a handler may open another link.
    for (const FailureHandler& handler : failed) handler();
}

pid_t Spawn(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return 0;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int status = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (status != 0) {
        Log::Warning(std::string("cannot start ") + arguments[0] + ": " + std::strerror(status));
        return 0;
    }
    return child;
}

}  // namespace Platform
