// Every helper ends by running frames so that what it did has been seen by the components.
#include "platform/HeadlessApp.h"

#include "platform/SceneView.h"

#include <cmath>

namespace Platform {

// Drives the application frame by frame without a window, feeding input to the world as a player
// would. The bare pointer calls and `DropFile` hand over input and run no frame, while `Click`,
// `Drag`, `Type` and `PressKey` also run the frames that let it be handled. `Tap` works out the
// object's place on screen at the moment of the call and then clicks there.
AppOptions HeadlessApp::Headless(FakeClock clock, std::uint32_t seed, AppOptions options) {
    options.isHeadless = true;
    options.seed = seed;
    options.clock = std::make_shared<FakeClock>(clock);
    return options;
}

HeadlessApp::HeadlessApp(FakeClock clock, std::uint32_t seed, AppOptions options)
    : app_(Headless(clock, seed, std::move(options))) {}

void HeadlessApp::LoadScene(std::string_view sceneName) {
    GetWorld().LoadScene(sceneName);
    GetWorld().ApplyPendingChanges();
}

const std::string& HeadlessApp::ActiveScene() const {
    return app_.GetWorld().ActiveScene();
}

void HeadlessApp::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) app_.RunFrame();
}

void HeadlessApp::RunFor(std::chrono::duration<double> duration) {
    const double frames = duration.count() * app_.Options().framesPerSecond;
    // The small margin keeps a product that rounding has pushed just above a whole number from
    // costing an extra frame; at 30 frames per second 0.11 s is 3.3 and gives 4.
    RunFrames(static_cast<int>(std::ceil(frames - 1e-9)));
}

void HeadlessApp::PointerDown(Vector2 at) {
    GetWorld().GetInput().PointerDown(at);
}
void HeadlessApp::PointerMove(Vector2 to) {
    GetWorld().GetInput().PointerMove(to);
}
void HeadlessApp::PointerUp(Vector2 at) {
    GetWorld().GetInput().PointerUp(at);
}

void HeadlessApp::Click(Vector2 at) {
    PointerMove(at);
    PointerDown(at);
    RunFrames(1);
    PointerUp(at);
    RunFrames(1);
}

void HeadlessApp::Drag(Vector2 from, Vector2 to, int steps) {
    steps = std::max(steps, 1);
    PointerMove(from);
    PointerDown(from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // With 6 steps from x 0 to x 60 the pointer stops at 10, 20 and so on to 60; with the
        // press and release frames that makes 8.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        PointerMove(from + (to - from) * t);
        RunFrames(1);
    }
    PointerUp(to);
    RunFrames(1);
}

std::optional<Vector2> HeadlessApp::ScreenCentreOf(std::string_view objectName) {
    const GameObject* object = Find(objectName);
    if (object == nullptr) return std::nullopt;
    const Rect rect = ScreenRectOf(GetWorld(), *object, app_.GetRenderer().OutputSize());
    if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    return Vector2{rect.x + rect.width / 2, rect.y + rect.height / 2};
}

bool HeadlessApp::Tap(std::string_view objectName) {
    const auto centre = ScreenCentreOf(objectName);
    if (!centre) return false;
    Click(*centre);
    return true;
}

void HeadlessApp::DropFile(const std::filesystem::path& path) {
    GetWorld().GetInput().FileDropped(path.string());
}

void HeadlessApp::Type(std::u16string_view text) {
    GetWorld().GetInput().Text(std::u16string(text));
    RunFrames(1);
}

void HeadlessApp::PressKey(Key key) {
    GetWorld().GetInput().KeyDown(key);
    RunFrames(1);
}

Color HeadlessApp::PixelAt(int x, int y) {
    // Takes a whole screenshot per call, so to read many pixels take one `Screenshot` and use
    // that.
    const PixelImage screen = Screenshot();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return {0, 0, 0, 0};
    return screen.At(x, y);
}

}  // namespace Platform
