// The whole app in the headless harness, started from the splash on the fake clock, with its
// links going to a recording opener instead of a browser.
#pragma once
#include "tests/client/RefusingPort.h"
#include "tests/game/GameTestApp.h"

#include "client/ClientLogic.h"
#include "client/MenuScreen.h"

#include "shell/AppControl.h"
#include "shell/SplashScreen.h"

#include "content/screens/AvatarEditorScreen.h"

#include "engine/Lettrix.h"

#include "platform/DataFolder.h"
#include "platform/HeadlessApp.h"
#include "platform/UrlOpener.h"

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ClientTests {

using namespace std::chrono_literals;

// An empty data folder of this test process's own, for a harness that a later one reopens.
inline std::filesystem::path FreshDataDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lettrix-client-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline Platform::AppOptions SizedHeadless(std::optional<std::filesystem::path> dataDir, int width, int height) {
    Platform::AppOptions options = GameTests::SmallHeadless(std::move(dataDir));
    if (width > 0 && height > 0) {
        options.width = width;
        options.height = height;
    }
    return options;
}

class AppHarness {
public:
    // A window size other than the small test one: width and height in pixels (screenshots).
    explicit AppHarness(std::optional<std::filesystem::path> dataDir = std::nullopt, int width = 0, int height = 0)
        : app_(Platform::FakeClock{}, 7, SizedHeadless(std::move(dataDir), width, height)),
          opener_([this](const std::vector<std::string>& arguments) {
              opened.push_back(arguments.at(1));
              if (!linkOpenerExit) return pid_t{0};
              if (*linkOpenerExit != 0) return Platform::Spawn({"sh", "-c", "exit " + std::to_string(*linkOpenerExit)});
              return static_cast<pid_t>(999999);  // no such child: reaped at once
          }) {
        LettrixGame::Lettrix::Reset();
        Platform::World& world = app_.GetWorld();
        world.GetServices().urlOpener = &opener_;
        LettrixScreens::RegisterGameScreen(world);
        LettrixShell::RegisterSplashScreen(world);
        LettrixClient::RegisterMenuScreen(world);
        LettrixScreens::RegisterAvatarEditorScreens(world);
        LettrixShell::SetQuitHandler([this] { ++quitCount; });
        // Without a server named by the test, the app's connection task meets a refused port
        // instead of whatever may listen on the default one.
        Platform::DataFolder* folder = world.GetServices().dataFolder;
        if (folder != nullptr && !folder->Exists("server.conf")) {
            folder->Write("server.conf", refusingPort_.ServerConfig());
            LettrixGame::Lettrix::port = refusingPort_.Port();
        }
    }
    ~AppHarness() {
        LettrixShell::SetQuitHandler({});
        World().GetServices().urlOpener = nullptr;
    }

    Platform::HeadlessApp& App() { return app_; }
    Platform::World& World() { return app_.GetWorld(); }

    // From the splash to the menu, as a player starts the app.
    void StartFromSplash() {
        app_.LoadScene("Splash");
        app_.RunFor(5.1s);
        app_.RunFrames(2);
    }

    LettrixClient::ClientLogic* Client() {
        Platform::GameObject* object = app_.Find("Client");
        return object != nullptr ? object->GetComponent<LettrixClient::ClientLogic>() : nullptr;
    }

    int LiveControllers() {
        int count = 0;
        for (Platform::GameObject* root : World().Roots())
            root->ForEachInSubtree([&](Platform::GameObject& object) {
                count += object.GetComponent<LettrixClient::ClientLogic>() != nullptr ? 1 : 0;
            });
        return count;
    }

    bool IsShowing(std::string_view name) {
        Platform::GameObject* object = app_.Find(name);
        return object != nullptr && object->ActiveInHierarchy();
    }

    std::u16string Label(std::string_view name) { return GameTests::GameDriver(app_).Label(name); }

    // Runs frames until `scene` is active and the loading screen is down again.
    bool WaitForScene(std::string_view scene, int maxFrames = 120) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (app_.ActiveScene() == scene && !IsShowing("LoadingScreen")) return true;
            app_.RunFrames(1);
        }
        return false;
    }

    // Menu -> the settings panel with the opponent chosen -> a new game on the board.
    bool StartOfflineGameFromMenu(std::string_view opponentButton) {
        if (!app_.Tap(opponentButton)) return false;
        app_.RunFrames(2);
        if (!app_.Tap("PlayButton")) return false;
        if (!WaitForScene("Game")) return false;
        app_.RunFor(2s);  // the cells fall into place
        return true;
    }

    std::vector<std::string> opened;  // links handed to the opener
    // How the opener fares: 0 the link opens, another code ends a real opener program with it (3:
    // xdg-open found no browser), none: no opener program starts.
    std::optional<int> linkOpenerExit = 0;
    int quitCount = 0;

private:
    RefusingPort refusingPort_;
    Platform::HeadlessApp app_;
    Platform::UrlOpener opener_;
};

}  // namespace ClientTests
