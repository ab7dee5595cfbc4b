// The program's frame loop over SDL: a window, or headless an in-memory surface drawn by SDL's
// software renderer. One frame: input, Start, Update, tasks, animations (World::Advance), draw,
// then destroys and scene changes (World::EndFrame).
#pragma once
#include "platform/PixelImage.h"
#include "platform/Renderer.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace Platform {

struct AppOptions {
    bool isHeadless = false;
    int width = 540;                      // window or surface pixels
    int height = 960;
    int framesPerSecond = 30;             // the cap, and the fake clock's step
    std::filesystem::path fontDir;        // holds the shipped fonts
    std::uint32_t seed = 1;
    std::string title = "Lettrix";
    // The clock; null gives a fake clock headless and the system clock in a window.
    std::shared_ptr<RealClock> clock;
    LocalDateTimeSource localDateTime = SystemLocalDateTime;
};

class Application {
public:
    explicit Application(AppOptions options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // False when SDL could not give us a window or a renderer (the log says why).
    bool IsReady() const { return renderer_ != nullptr; }
    World& GetWorld() { return *world_; }
    Renderer& GetRenderer() { return *renderer_; }
    const AppOptions& Options() const { return options_; }
    // The fake clock of a headless run; null otherwise.
    FakeClock* GetFakeClock() const { return fakeClock_; }

    // One frame; in a window it first takes SDL's events and afterwards waits out the frame cap.
    void RunFrame();
    // Frames until the window is closed or Quit is called. Returns the exit status.
    int Run();
    void Quit() { isQuitRequested_ = true; }
    bool IsQuitRequested() const { return isQuitRequested_; }

    // The last drawn frame.
    PixelImage Screenshot();
    bool SaveScreenshot(const std::filesystem::path& path);

    // Called at the start of each frame after the input step (the HTTP client's poll goes here).
    void SetFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

private:
    void TakeEvents();
    Vector2 WindowToPixels(float x, float y) const;

    AppOptions options_;
    std::shared_ptr<RealClock> clock_;
    FakeClock* fakeClock_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<World> world_;
    std::function<void()> frameHook_;
    bool isQuitRequested_ = false;
    bool hasInitialisedVideo_ = false;
};

}  // namespace Platform
