// The test harness: the app without a window on a fake clock, driven like a player. Frames
// advance game time by exactly 1/30 s; the pointer is moved and pressed in window pixels or
// at the centre of a named object.
#pragma once
#include "platform/Application.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

class HeadlessApp {
public:
    explicit HeadlessApp(FakeClock clock = {}, std::uint32_t seed = 1, AppOptions options = {});

    Application& App() { return app_; }
    World& GetWorld() { return app_.GetWorld(); }
    FakeClock& Clock() { return *app_.GetFakeClock(); }

    // Loads a scene at once, between frames.
    void LoadScene(std::string_view sceneName);
    const std::string& ActiveScene() const;
    GameObject* Find(std::string_view nameOrPath) { return GetWorld().Find(nameOrPath); }

    void RunFrames(int frames);
    // As many frames as cover `duration` of game time (rounded up).
    void RunFor(std::chrono::duration<double> duration);

    // Pointer in window pixels (y down). Each call takes effect in the next frame.
    void PointerDown(Vector2 at);
    void PointerMove(Vector2 to);
    void PointerUp(Vector2 at);
    // Down, one frame, up, one frame.
    void Click(Vector2 at);
    // Down at `from`, moves in `steps` frames to `to`, up there.
    void Drag(Vector2 from, Vector2 to, int steps = 6);
    // Clicks the centre of the named object as it is shown now; false when it is not shown.
    bool Tap(std::string_view objectName);
    // The centre of the object on screen, if shown.
    std::optional<Vector2> ScreenCentreOf(std::string_view objectName);

    void Type(std::u16string_view text);
    void PressKey(Key key);
    // A file dropped onto the window, as a file manager does; it counts in the next frame.
    void DropFile(const std::filesystem::path& path);

    PixelImage Screenshot() { return app_.Screenshot(); }
    bool SaveScreenshot(const std::filesystem::path& path) { return app_.SaveScreenshot(path); }
    Color PixelAt(int x, int y);

private:
    static AppOptions Headless(FakeClock clock, std::uint32_t seed, AppOptions options);
    Application app_;
};

}  // namespace Platform
