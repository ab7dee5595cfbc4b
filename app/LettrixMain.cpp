// main() of the game: reads the command line, sets up the app and runs it in a window, or
// headless: replays a script if given, runs N frames on the fake clock (30 per second of game
// time) and saves the last frame as PNG.
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/HeadlessApp.h"
#include "platform/Log.h"
#include "platform/Script.h"

#include "client/MenuScreen.h"
#include "shell/AppControl.h"
#include "shell/Splash.h"
#include "shell/SplashScreen.h"

#include "content/screens/AvatarEditorScreen.h"
#include "content/screens/GameScreen.h"
#include "engine/ContentFiles.h"
#include "engine/EngineLog.h"
#include "engine/Version.h"
#include "protocol/ProtocolLog.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Headless runs begin here too, so a script starts from the splash scene and not from the menu.
constexpr const char* firstScene = LettrixShell::splashScene;

// Both the window and the headless path call this before they load firstScene; a new scene has to
// be registered here to exist in both.
void RegisterScenes(World& world) {
    LettrixScreens::RegisterGameScreen(world);
    LettrixShell::RegisterSplashScreen(world);
    LettrixClient::RegisterMenuScreen(world);
    LettrixScreens::RegisterAvatarEditorScreens(world);
}

AppOptions OptionsFor(const RunOptions& run) {
    AppOptions options;
    options.isHeadless = run.isHeadless;
    options.fontDir = LettrixGame::ContentPath("fonts");
    options.dataDir = run.dataDir;
    // A window plays a new game each time; a headless run repeats exactly.
    options.seed = run.isHeadless ? 1u : static_cast<std::uint32_t>(std::time(nullptr));
    return options;
}

// Returns 2 for a script that cannot be read or parsed, 1 when the app does not get ready or a
// picture is not saved, and 0 otherwise. The script is checked before the app is built, so a bad
// one costs no start-up.
int RunHeadless(const RunOptions& run) {
    std::vector<ScriptAction> actions;
    if (run.script) {
        // Binary mode hands ParseScript the file's bytes without any translation of line ends.
        std::ifstream file(*run.script, std::ios::binary);
        if (!file) {
            std::cerr << "cannot read the script " << run.script->string() << "\n";
            return 2;
        }
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ParsedScript parsed = ParseScript(text);
        if (!parsed.error.empty()) {
            std::cerr << run.script->string() << ": " << parsed.error << "\n";
            return 2;
        }
        actions = std::move(parsed.actions);
    }
    AppOptions options = OptionsFor(run);
    HeadlessApp app(FakeClock{}, options.seed, options);
    if (!app.App().IsReady()) return 1;
    // The handler refers to the local app, so it must not be called after this function returns.
    LettrixShell::SetQuitHandler([&app] { app.App().Quit(); });
    RegisterScenes(app.GetWorld());
    app.LoadScene(firstScene);
    bool isAllSaved = RunScript(app, actions);
    // Without --frames one frame still runs after the script.
    app.RunFrames(run.frames.value_or(1));
    // SaveScreenshot stands on the left of && so that it is tried even after the script reported a
    // failure; the other way round it would be skipped.
    if (run.screenshot) isAllSaved = app.SaveScreenshot(*run.screenshot) && isAllSaved;
    return isAllSaved ? 0 : 1;
}

}  // namespace

// The log sinks are set before anything else, so both kinds of run use them. The version and help
// requests end the program before any app is built.
int main(int argc, char** argv) {
    LettrixGame::SetEngineLogSink([](std::string_view line) { Log::Info(line); });
    // The network side's lines belong in the app's log file with the rest.
    LettrixGame::SetProtocolLogSink([](LettrixGame::LogLevel level, std::string_view line) {
        switch (level) {
            case LettrixGame::LogLevel::Trace: Log::Debug(line); break;
            case LettrixGame::LogLevel::Info: Log::Info(line); break;
            case LettrixGame::LogLevel::Warning: Log::Warning(line); break;
            case LettrixGame::LogLevel::Error: Log::Error(line); break;
        }
    });
    // The first argument is the program's name and is left out.
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << "\n" << commandLineUsage << "\n";
        return 2;
    }
    const RunOptions& run = parsed.options;
    if (run.wantsVersion) {
        std::cout << "lettrix " << LettrixGame::lettrixVersion << "\n";
        return 0;
    }
    if (run.wantsHelp) {
        std::cout << commandLineUsage << "\n";
        return 0;
    }
    // Tested after version and help, so those are answered whatever else is on the line. It keeps
    // the window path below free of options that only RunHeadless reads.
    if (!run.isHeadless && (run.frames || run.screenshot || run.script)) {
        std::cerr << "--frames, --screenshot and --script need --headless\n" << commandLineUsage << "\n";
        return 2;
    }
    if (run.isHeadless) return RunHeadless(run);

    Application app(OptionsFor(run));
    if (!app.IsReady()) return 1;
    RegisterScenes(app.GetWorld());
    // Refers to the local app, which lives until main returns, so the handler stays valid
    // throughout Run.
    LettrixShell::SetQuitHandler([&app] { app.Quit(); });
    LettrixShell::WatchWindowFocus(app.GetWorld());
    app.GetWorld().LoadScene(firstScene);
    app.GetWorld().ApplyPendingChanges();
    const int status = app.Run();
    // Sent after the main loop has ended but while app, and with it the world, still exists; app
    // is destroyed only when main returns.
    app.GetWorld().SendMessage("Client", "OnApplicationQuit");
    // Pairs with WatchWindowFocus above and has to come before the return, which destroys the
    // world being watched.
    LettrixShell::StopWatchingWindowFocus();
    return status;
}
