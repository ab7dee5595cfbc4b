// Opens a web or mail link in the desktop's browser or mail program: xdg-open started directly
// with posix_spawn (no shell), for http, https and mailto links only.
#pragma once
#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class UrlOpener {
public:
    // Starts a program from its argument list and returns its process id (0 when it did not
    // start); the default spawns it without waiting.
    using Launcher = std::function<pid_t(const std::vector<std::string>& arguments)>;
    UrlOpener();
    explicit UrlOpener(Launcher launcher) : launcher_(std::move(launcher)) {}

    // Told, on the main thread, that a link did not open: it was refused, the program could not
    // start, or the program ended with a failure (xdg-open finds no browser and says so).
    using FailureHandler = std::function<void()>;

    // False for a refused link or when the program could not be started; `onFailure` is then
    // called at once, or later from ReapFinished when the program fails.
    bool Open(std::string_view url, FailureHandler onFailure = {});
    static bool IsAllowed(std::string_view url);
    // Collects the programs that have ended (the frame loop calls it), so none lingers as a
    // zombie, and reports those that failed.
    void ReapFinished();
    std::size_t RunningCount() const { return children_.size(); }

private:
    struct Child {
        pid_t pid = 0;
        FailureHandler onFailure;
    };
    Launcher launcher_;
    std::vector<Child> children_;
};

// Spawns `arguments[0]` found on PATH with those arguments and no shell; 0 when it could not start.
pid_t Spawn(const std::vector<std::string>& arguments);

}  // namespace Platform
