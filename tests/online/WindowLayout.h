// The headless app at the windows' size, kept off any server (its "server.conf" names a port that
// refuses), with the menu and game screens registered: where the window tests read the points
// their clicks will hit, drawn as the windows draw them.
#pragma once
#include "tests/client/RefusingPort.h"
#include "tests/game/GameTestApp.h"
#include "tests/online/WindowPlayers.h"

#include "client/MenuScreen.h"
#include "content/screens/GameScreen.h"
#include "engine/Lettrix.h"
#include "platform/HeadlessApp.h"

#include <filesystem>
#include <fstream>

namespace OnlineTests {

class LayoutApp {
public:
    explicit LayoutApp(const std::filesystem::path& dataDir)
        : app_(Platform::FakeClock{}, 1, Options(dataDir, refusing_)) {
        LettrixGame::Lettrix::Reset();
        LettrixGame::Lettrix::port = refusing_.Port();
        LettrixScreens::RegisterGameScreen(app_.GetWorld());
        LettrixClient::RegisterMenuScreen(app_.GetWorld());
    }
    Platform::HeadlessApp& App() { return app_; }

private:
    static Platform::AppOptions Options(const std::filesystem::path& dataDir,
                                        const ClientTests::RefusingPort& refusing) {
        std::ofstream(dataDir / "server.conf") << refusing.ServerConfig();
        Platform::AppOptions options = GameTests::SmallHeadless(dataDir);
        options.width = windowWidth;
        options.height = windowHeight;
        return options;
    }

    ClientTests::RefusingPort refusing_;  // made first: the app's options name its port
    Platform::HeadlessApp app_;
};

}  // namespace OnlineTests
