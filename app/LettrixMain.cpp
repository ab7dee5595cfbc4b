// main() of the game: reads the command line, sets up the app and runs it, in a window or
// headless (a fixed number of frames on the fake clock, optionally replaying a script first and
// saving the last frame as PNG).
#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"
#include "platform/TextLabel.h"

#include "content/ContentFiles.h"

#include <iostream>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Until the game's screens are wired in, the app opens on a plain title screen.
void BuildPlaceholder(World& world) {
    world.CreateObject("Main Camera").AddComponent<Camera>();
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& title = canvas.CreateChild("Title");
    UiRect::Anchored(title.AddComponent<UiRect>(), {0.5f, 0.6f}, {500, 100}, {0.5f, 0.5f});
    TextLabel& label = title.AddComponent<TextLabel>(u"Леттрикс", 72);
    label.style = FontStyle::Bold;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << "\n" << commandLineUsage << "\n";
        return 2;
    }
    const RunOptions& run = parsed.options;
    AppOptions options;
    options.isHeadless = run.isHeadless;
    options.fontDir = LettrixGame::ContentPath("fonts");
    Application app(options);
    if (!app.IsReady()) return 1;
    app.GetWorld().RegisterScene("Placeholder", BuildPlaceholder);
    app.GetWorld().LoadScene("Placeholder");
    app.GetWorld().ApplyPendingChanges();
    if (!run.isHeadless) return app.Run();

    for (int frame = 0; frame < run.frames.value_or(1); ++frame) app.RunFrame();
    if (run.screenshot && !app.SaveScreenshot(*run.screenshot)) return 1;
    return 0;
}
