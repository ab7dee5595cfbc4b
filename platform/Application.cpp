// SDL set-up and the frame loop. Headless runs use the dummy video driver and a software
// renderer on a plain surface, so no display is needed and the pixels are ours to read.
#include "platform/Application.h"

#include "platform/Attention.h"

#include "platform/AppFolders.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Clipboard.h"
#include "platform/DataFolder.h"
#include "platform/FontRoot.h"
#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SceneView.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

#include "engine/Utf.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace Platform {
namespace {

// Builds the stores, the services, the world and last the renderer, then drives them one frame at
// a time. The world gets plain pointers to services the application owns, so these must outlive
// it, and the renderer pointer doubles as the sign that set-up succeeded. SDL events become calls
// on the world's input before the world advances and is drawn. Whether the frame drew anything
// then decides if it is presented and how long the loop waits.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Back;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        default: return std::nullopt;
    }
}

}  // namespace

// An empty variable counts as unset; otherwise it would give the relative folder "fonts", which
// depends on where the program was started.
std::filesystem::path DefaultFontDir() {
    if (const char* content = std::getenv("LETTRIX_CONTENT_DIR"); content != nullptr && *content != '\0')
        return std::filesystem::path(content) / "fonts";
    return std::filesystem::path(sourceFontDir);
}

// Early returns leave renderer_ null, which makes IsReady false and Run return 1. The stores, the
// services and the world exist even then, so their accessors still work, but GetRenderer must not
// be used.
Application::Application(AppOptions options) : options_(std::move(options)) {
    if (options_.fontDir.empty()) options_.fontDir = DefaultFontDir();
    clock_ = options_.clock;
    if (!clock_) {
        if (options_.isHeadless) clock_ = std::make_shared<FakeClock>();
        else clock_ = std::make_shared<SystemClock>();
    }
    // Found by type, so a FakeClock handed in through the options is stepped by RunFrame just like
    // the one made here. The pointer owns nothing; clock_ keeps the object alive.
    fakeClock_ = dynamic_cast<FakeClock*>(clock_.get());
    AppFolders folders;
    if (options_.dataDir) {
        folders = AppFolders::InOne(*options_.dataDir);
    } else if (options_.isHeadless) {
        std::string pattern = (std::filesystem::temp_directory_path() / "lettrix-headless-XXXXXX").string();
        // mkdtemp writes the name it chose into the pattern. Only a folder made here is
        // remembered: if that fails, the files go into the system's temporary folder itself, which
        // the destructor must not delete.
        if (::mkdtemp(pattern.data()) != nullptr) temporaryDataDir_ = pattern;
        folders = AppFolders::InOne(temporaryDataDir_.value_or(std::filesystem::temp_directory_path()));
    } else {
        folders = AppFolders::Default();
        // Must come before the log and the settings store open their files: a file already at its
        // new place would keep the old one from being moved. With --data-dir nothing is moved,
        // since all three folders are one.
        MoveFilesOfEarlierVersions(folders);
    }
    dataFolder_ = std::make_unique<DataFolder>(folders.data);
    configFolder_ = std::make_unique<DataFolder>(folders.config);
    if (options_.logsToFile) {
        // The error code keeps a folder that cannot be made from throwing out of the constructor.
        std::error_code error;
        std::filesystem::create_directories(folders.state, error);
        Log::OpenFile(folders.state / logFileName);
    }
    settings_ = std::make_unique<SettingsStore>(folders.config / settingsFileName);
    credentials_ = std::make_unique<CredentialStore>(folders.data / "credentials");
    http_ = std::make_unique<HttpClient>();
    // Audio takes "is silent", the opposite of hasSound. With hasSound unset, a headless run gives
    // !(!true) = true, so silent, and a window gives false.
    audio_ = std::make_unique<Audio>(!options_.hasSound.value_or(!options_.isHeadless));
    urlOpener_ = std::make_unique<UrlOpener>();
    clipboard_ = std::make_unique<Clipboard>(!options_.isHeadless);
    world_ = std::make_unique<World>(options_.seed, options_.localDateTime);
    Services& services = world_->GetServices();
    services.dataFolder = dataFolder_.get();
    services.configFolder = configFolder_.get();
    services.settings = settings_.get();
    services.credentials = credentials_.get();
    services.http = http_.get();
    services.audio = audio_.get();
    services.urlOpener = urlOpener_.get();
    services.clipboard = clipboard_.get();
    // Headless there is no desktop: the window counts as focused, so no notice goes out.
    attention_ = std::make_unique<Attention>(
        [this] { return window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; },
        [this] {
            if (window_ != nullptr) SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
        },
        options_.isHeadless ? nullptr : MakeFreedesktopNotifier("Леттрикс"));
    // Read once at start. A later change of the setting takes effect only when isEnabled is set as
    // well.
    attention_->isEnabled = settings_->GetInt(noticesSettingKey, 1) != 0;
    services.attention = attention_.get();

    if (options_.isHeadless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_ != nullptr) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("SDL video could not start: ") + SDL_GetError());
            return;
        }
        hasInitialisedVideo_ = true;
        // SDL answers with the largest 32-bit value when it has no event types left. Then
        // wakeFrameLoop is not set here, and a rest ends by its timeout or by some other event.
        wakeEvent_ = SDL_RegisterEvents(1);
        if (wakeEvent_ != static_cast<std::uint32_t>(-1)) {
            // Captures the event type by value and not this, so the function touches no member of
            // the application when another thread calls it.
            services.wakeFrameLoop = [type = wakeEvent_] {
                SDL_Event wake{};
                wake.type = type;
                SDL_PushEvent(&wake);  // thread-safe; a full queue wakes the loop anyway
            };
        }
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.width, options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ != nullptr) {
            SDL_SetWindowMinimumSize(window_, 360, 640);
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            // Without a usable graphics driver the window is still drawn, by SDL's software
            // renderer.
            if (sdlRenderer_ == nullptr) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        SDL_DisableScreenSaver();  // the screen stays awake while the game runs
    }
    // Covers the failures of both branches: no surface, no window or no renderer.
    if (sdlRenderer_ == nullptr) {
        Log::Error(std::string("no renderer: ") + SDL_GetError());
        return;
    }
    // A failure is only logged and the start goes on. The call stands before the Renderer is made,
    // because that is given the font folder and fonts can be opened only once SDL_ttf runs.
    if (TTF_Init() != 0) Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, options_.fontDir);
    world_->SetScreenSize(renderer_->OutputSize());
    world_->GetServices().renderer = renderer_.get();
    // Turns a screen point into what lies under it. Without a main camera the view has no world
    // position, but the hit test on screen elements still runs. The lambda uses renderer_ and
    // world_, so it must not be called once either is gone.
    world_->SetPointerResolver([this](Vector2 screen) {
        PointerView view{screen, nullptr};
        const Vector2 size = renderer_->OutputSize();
        if (const Camera* camera = FindMainCamera(*world_)) view.world = camera->ScreenToWorld(screen, size);
        view.target = HitTest(renderer_->CollectScreen(*world_), screen);
        return view;
    });
}

// The order matters. The world goes before the services it points to, the settings are saved
// before a temporary folder is deleted, and the Renderer goes before the SDL renderer it draws
// with, which in turn goes before its surface or window.
Application::~Application() {
    world_.reset();  // components may still use the services while they go
    attention_.reset();
    clipboard_.reset();
    urlOpener_.reset();
    audio_.reset();
    http_.reset();
    credentials_.reset();
    settings_.reset();  // saves what is unsaved
    dataFolder_.reset();
    configFolder_.reset();
    // Closed before the folder is removed, since in a headless run the log lies inside it.
    if (options_.logsToFile) Log::CloseFile();
    if (temporaryDataDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(*temporaryDataDir_, ignored);
    }
    renderer_.reset();
    if (sdlRenderer_ != nullptr) {
        SDL_DestroyRenderer(sdlRenderer_);
        TTF_Quit();
    }
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (hasInitialisedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// SDL reports the mouse in window units, while the world works in output pixels, and the two
// differ on high-density screens. With a window 540 wide and an output 1080 wide, x = 100 becomes
// 100 * 1080 / 540 = 200. A window of no size passes the point through instead of dividing by
// zero.
Vector2 Application::WindowToPixels(float x, float y) const {
    if (window_ == nullptr) return {x, y};
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const Vector2 pixels = renderer_->OutputSize();
    if (windowWidth <= 0 || windowHeight <= 0) return {x, y};
    return {x * pixels.x / windowWidth, y * pixels.y / windowHeight};
}

// Empties SDL's queue completely, so whatever piled up during the wait reaches the world in one
// frame. It uses renderer_, and RunFrame calls it only once IsReady holds.
void Application::TakeEvents() {
    Input& input = world_->GetInput();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT: isQuitRequested_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.PointerDown(WindowToPixels(event.button.x, event.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT)
                    input.PointerUp(WindowToPixels(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION: input.PointerMove(WindowToPixels(event.motion.x, event.motion.y)); break;
            case SDL_MOUSEWHEEL: input.Wheel(event.wheel.preciseY); break;
            case SDL_KEYDOWN:
                // Tab is handled apart from KeyOf because its meaning depends on Shift, and KeyOf
                // sees only the key code.
                if (event.key.keysym.sym == SDLK_TAB)
                    input.KeyDown((event.key.keysym.mod & KMOD_SHIFT) != 0 ? Key::BackTab : Key::Tab);
                else if (const auto key = KeyOf(event.key.keysym.sym)) input.KeyDown(*key);
                break;
            case SDL_DROPFILE:
                if (event.drop.file != nullptr) {
                    input.FileDropped(event.drop.file);
                    // SDL allocates the dropped path and leaves it to the receiver to free.
                    SDL_free(event.drop.file);
                }
                break;
            case SDL_TEXTINPUT:
                // Text that does not convert to UTF-16 is dropped rather than passed on in part.
                if (const auto text = LettrixGame::Utf8ToUtf16(event.text.text)) input.Text(*text);
                break;
            case SDL_WINDOWEVENT:
                // The window's pixels may be gone (uncovered, resized): the next frame draws anew.
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_->ForgetLastFrame(); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    // Text fields ask for the on-screen or IME text input while they have the focus; the board's
    // typed letters only where no on-screen keyboard would pop up for them.
    const bool wantsText =
        input.WantsTextInput() || (input.WantsTypedLetters() && SDL_HasScreenKeyboardSupport() == SDL_FALSE);
    // Compares with SDL's present state, so text input is started or stopped only on a change and
    // not anew in each frame.
    if (wantsText != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wantsText) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

// Runs the fixed order of one frame. Input and finished HTTP replies come before Advance, so the
// world reacts to them in this same frame, and the drawing shows the result.
void Application::RunFrame() {
    if (!IsReady()) return;
    const auto started = std::chrono::steady_clock::now();
    if (!options_.isHeadless) TakeEvents();
    // Read again in each frame, so a resized window reaches the world before its components run.
    world_->SetScreenSize(renderer_->OutputSize());
    world_->BeginFrame(clock_->Now());
    http_->Poll();  // finished replies wake their tasks in this frame's task step
    urlOpener_->ReapFinished();
    if (UrlOpener* opener = world_->GetServices().urlOpener; opener != nullptr && opener != urlOpener_.get())
        opener->ReapFinished();  // one a test put in its place
    world_->Advance();
    // A frame the same as the last one drawn is not drawn again: the output still shows it.
    const bool hasDrawn = renderer_->Draw(*world_, !options_.skipsUnchangedFrames.value_or(!options_.isHeadless));
    world_->EndFrame();
    // Several changes within one frame end in a single save.
    if (settings_->HasUnsavedChanges()) settings_->Save();
    // Stepped at the end, so the first frame sees the clock's starting time. At 30 frames per
    // second each frame adds 1/30 s, however long it really took, which makes headless runs
    // repeatable.
    if (fakeClock_ != nullptr) fakeClock_->Advance(Seconds(1.0 / options_.framesPerSecond));
    if (!options_.isHeadless) {
        // After a present SDL does not promise what the back buffer holds, so presenting without a
        // fresh drawing could show garbage.
        if (hasDrawn) SDL_RenderPresent(sdlRenderer_);
        WaitAfterFrame(started, hasDrawn);
    }
}

void Application::WaitAfterFrame(std::chrono::steady_clock::time_point started, bool hasDrawn) {
    using namespace std::chrono;
    // The cap is real time: a window must not spin the processor at hundreds of frames.
    const double frameLength = 1.0 / options_.framesPerSecond;
    // A running request counts as movement, because its reply is picked up only by the Poll of the
    // next frame and a long rest would delay it.
    const bool isMoving = hasDrawn || http_->RunningCount() > 0;
    // At 30 frames per second the frame length is 33.3 ms. After a drawn frame that took 10 ms,
    // 23.3 ms are left, cut to 23. After an unchanged one with the default longest rest and
    // nothing due sooner, rest is 100 ms and 90 ms are left. The lower bound keeps a task due in 5
    // ms from pushing the loop above the cap.
    const double rest = isMoving
                            ? frameLength
                            : std::max(frameLength, world_->RestSeconds(std::min(options_.longestRestSeconds, 0.25)));
    const double left = rest - duration<double>(steady_clock::now() - started).count();
    if (left <= 0) return;
    const auto milliseconds = static_cast<int>(left * 1000);
    // A plain frame wait is not cut short by input, so a stream of mouse events cannot drive the
    // loop past its cap. The longer rest does end on an event; given a null pointer, SDL leaves
    // that event in the queue for the next TakeEvents.
    if (rest <= frameLength) SDL_Delay(static_cast<std::uint32_t>(milliseconds));
    else SDL_WaitEventTimeout(nullptr, milliseconds);  // input, the window or a wake ends it early
}

int Application::Run() {
    if (!IsReady()) return 1;
    while (!isQuitRequested_) RunFrame();
    return 0;
}

// Gives an empty image when set-up failed, so it may be called without asking IsReady first.
PixelImage Application::Screenshot() {
    return renderer_ ? renderer_->ReadScreen() : PixelImage{};
}

bool Application::SaveScreenshot(const std::filesystem::path& path) {
    const bool isSaved = SavePng(Screenshot(), path);
    if (!isSaved) Log::Error("cannot save the screenshot " + path.string());
    return isSaved;
}

}  // namespace Platform
