// The program's frame loop over SDL: a window, or headless an in-memory surface drawn by SDL's
// software renderer. One frame: input, Start, Update, tasks, animations (World::Advance), draw,
// then destroys and scene changes (World::EndFrame).
#pragma once
#include "platform/PixelImage.h"
#include "platform/Renderer.h"
#include "platform/Time.h"
#include "platform/World.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
namespace Platform {
class Audio;
class Clipboard;
class CredentialStore;
class DataFolder;
class HttpClient;
class SettingsStore;
class UrlOpener;
}  // namespace Platform
struct SDL_Renderer;
struct SDL_Surface;

namespace Platform {

struct AppOptions {
    bool isHeadless = false;
    int width = 540;  // window or surface pixels
    int height = 960;
    int framesPerSecond = 30;  // the cap, and the fake clock's step
    // In a window, after a frame that changed nothing on screen, the loop may rest up to this
    // long (less when a task's timed wait ends sooner); input and wakes end the rest at once.
    // At most the world's longest step (0.25 s), so game time keeps pace with real time.
    double longestRestSeconds = 0.1;
    // Whether a frame that would look exactly as the last one drawn is left out. Unset: in a
    // window yes; headless no, so that a run of N frames draws as it always has (the renderer's
    // cached copies of pictures change their edge pixels after the first draws).
    std::optional<bool> skipsUnchangedFrames;
    std::filesystem::path fontDir;  // holds the shipped fonts; empty: content/fonts (see DefaultFontDir)
    std::uint32_t seed = 1;
    std::string title = "Lettrix";
    // The clock; null gives a fake clock headless and the system clock in a window.
    std::shared_ptr<RealClock> clock;
    LocalDateTimeSource localDateTime = SystemLocalDateTime;
    // Settings, credentials, the log and the player's files. Unset: the XDG data folder in a
    // window, a fresh temporary folder (removed afterwards) headless.
    std::optional<std::filesystem::path> dataDir;
    bool logsToFile = true;        // the log file "lettrix.log" in the state folder (AppFolders)
    std::optional<bool> hasSound;  // unset: sound in a window, silence headless
};

// $LETTRIX_CONTENT_DIR/fonts when that is set, else the source tree's content/fonts.
std::filesystem::path DefaultFontDir();

class Application {
public:
    explicit Application(AppOptions options);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // False when SDL could not give us a window or a renderer (the log says why).
    bool IsReady() const { return renderer_ != nullptr; }
    World& GetWorld() { return *world_; }
    const World& GetWorld() const { return *world_; }
    DataFolder& Data() { return *dataFolder_; }
    SettingsStore& Settings() { return *settings_; }
    CredentialStore& Credentials() { return *credentials_; }
    HttpClient& Http() { return *http_; }
    Audio& Sound() { return *audio_; }
    UrlOpener& Urls() { return *urlOpener_; }
    Clipboard& GetClipboard() { return *clipboard_; }
    Attention& GetAttention() { return *attention_; }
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

private:
    void TakeEvents();
    // The wait after a frame in a window: the frame cap while anything moves, a rest after a
    // frame that changed nothing (cut short by any event).
    void WaitAfterFrame(std::chrono::steady_clock::time_point started, bool hasDrawn);
    Vector2 WindowToPixels(float x, float y) const;

    AppOptions options_;
    std::shared_ptr<RealClock> clock_;
    FakeClock* fakeClock_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::optional<std::filesystem::path> temporaryDataDir_;
    std::unique_ptr<DataFolder> dataFolder_;
    std::unique_ptr<DataFolder> configFolder_;  // settings and server.conf
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<CredentialStore> credentials_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<UrlOpener> urlOpener_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<Attention> attention_;
    std::unique_ptr<World> world_;  // last, so it goes first: components may use the services
    bool isQuitRequested_ = false;
    bool hasInitialisedVideo_ = false;
    std::uint32_t wakeEvent_ = 0;  // the SDL event type that ends a rest
};

}  // namespace Platform
