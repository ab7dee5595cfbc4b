// Focus changes reach us through an SDL event watch: it sees the window events while the
// frame loop polls them, on the main thread, without touching the platform's own loop.
#include "shell/AppControl.h"

#include "platform/Log.h"

#include <SDL.h>

#include <any>

namespace LettrixShell {
namespace {

std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}

Platform::World* watchedWorld = nullptr;

int OnEvent(void* /*user*/, SDL_Event* event) {
    if (watchedWorld == nullptr || event->type != SDL_WINDOWEVENT) return 0;
    if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        watchedWorld->SendMessage("Client", "OnApplicationFocus", std::any(true));
    else if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        watchedWorld->SendMessage("Client", "OnApplicationFocus", std::any(false));
    return 0;
}

}  // namespace

void SetQuitHandler(std::function<void()> handler) {
    QuitHandler() = std::move(handler);
}

void Quit() {
    Platform::Log::Info("quit requested");
    if (QuitHandler()) QuitHandler()();
}

void KeepScreenAwake() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DisableScreenSaver();
}

void WatchWindowFocus(Platform::World& world) {
    StopWatchingWindowFocus();
    watchedWorld = &world;
    SDL_AddEventWatch(OnEvent, nullptr);
}

void StopWatchingWindowFocus() {
    if (watchedWorld == nullptr) return;
    SDL_DelEventWatch(OnEvent, nullptr);
    watchedWorld = nullptr;
}

}  // namespace LettrixShell
