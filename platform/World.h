// The loaded scene, the kept objects and the frame's steps: input, Start, Update, tasks,
// animations; drawing is the renderer's, and the end of the frame applies destroys and scene changes.
#pragma once
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyboardFocus.h"
#include "platform/Random.h"
#include "platform/Task.h"
#include "platform/Time.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class HttpClient;
class Audio;
class SettingsStore;
class CredentialStore;
class DataFolder;
class UrlOpener;
class Renderer;
class Clipboard;
class Attention;

// The device's services a component may reach through its world; any may be null in a test.
struct Services {
    HttpClient* http = nullptr;
    Audio* audio = nullptr;
    SettingsStore* settings = nullptr;
    CredentialStore* credentials = nullptr;
    DataFolder* dataFolder = nullptr;
    DataFolder* configFolder = nullptr;  // server.conf; the data folder where it is null
    UrlOpener* urlOpener = nullptr;
    Renderer* renderer = nullptr;
    Clipboard* clipboard = nullptr;
    Attention* attention = nullptr;  // turn notices while the window lacks the focus
    // Ends a rest of the frame loop at once; callable from any thread (a receive worker that has
    // handed over a message). Empty where nothing rests (headless, a bare World).
    std::function<void()> wakeFrameLoop;
};

// What lies under a screen position: the world point (main camera) and the top object there.
struct PointerView {
    Vector2 world;
    GameObject* target = nullptr;
};
using PointerResolver = std::function<PointerView(Vector2 screenPosition)>;

// A scene's content is code: the builder creates the scene's root objects with CreateObject.
using SceneBuilder = std::function<void(World&)>;

// A background load: progress reaches 0.9 when the scene is built and waits there until
// activation is allowed; it is 1 once the new scene is active.
struct SceneLoading {
    std::string sceneName;
    float progress = 0;
    bool allowActivation = true;
    bool isDone = false;
};

class World {
public:
    World(std::uint32_t seed = 1, LocalDateTimeSource localDateTime = SystemLocalDateTime);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Scenes.
    void RegisterScene(std::string sceneName, SceneBuilder builder);
    bool HasScene(std::string_view sceneName) const;
    // Replaces the scene at the end of this frame; false for an unknown name.
    bool LoadScene(std::string_view sceneName);
    // Builds the scene in a later frame and activates it when allowed; null for an unknown name.
    std::shared_ptr<SceneLoading> LoadSceneAsync(std::string_view sceneName);
    const std::string& ActiveScene() const { return activeScene_; }
    // The object and everything under it survive scene loads; a child is made a root first.
    // A scene builder may ask it for a root it has just made: it is kept once the scene is active.
    void KeepOnLoad(GameObject& object);

    // Objects.
    GameObject& CreateObject(std::string objectName);
    GameObject& Instantiate(const Template& objectTemplate, GameObject* parent = nullptr);
    // A clone of `original` (which may sit inactive in the scene as a template).
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys the object and its subtree at the end of the frame.
    void Destroy(GameObject& object);
    // The first object by that name, depth-first through the scene and then the kept objects,
    // active or not. A path "Panel/OK" is an object "OK" under an object "Panel" anywhere;
    // "/Canvas/Panel/OK" starts at a root. Null when missing.
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // Find, then SendMessage; a missing object gets only a debug line.
    void SendMessage(std::string_view objectName, std::string_view operation, const std::any& argument = {});
    // The roots in drawing order: the scene's, then the kept ones.
    std::vector<GameObject*> Roots() const;

    // One frame, split so the renderer can draw between Advance and EndFrame.
    void BeginFrame(Seconds realNow);
    void Advance();
    void EndFrame();
    // Applies queued destroys and a pending scene change now, between frames (tests, start-up).
    void ApplyPendingChanges();

    // How long the frame loop may rest after this frame, at most `longest` seconds of real time:
    // not at all while something wants the next frame (a task waiting for it or just begun, an
    // animation playing, a component not yet started, a load, a component that asked), else
    // until the nearest timed wait of a task. A task waiting on a condition is looked at in
    // every frame that runs, so it waits at most `longest` longer.
    double RestSeconds(double longest) const;
    // Asked in a frame by a component that has more to do than one frame takes (queued server
    // messages): the next frame comes without a rest.
    void AskForNextFrame() { isNextFrameAsked_ = true; }

    // Time and chance.
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(double scale) { timeScale_ = scale; }
    void SetPaused(bool isPaused) { isPaused_ = isPaused; }
    const TaskClock& GetTaskClock() const { return taskClock_; }
    std::tm LocalDateTime() const { return localDateTime_(); }
    Random& GetRandom() { return random_; }

    // Input and the screen it maps to.
    Input& GetInput() { return input_; }
    Vector2 ScreenSize() const { return screenSize_; }
    // Tab and Enter over the active window's controls (platform/KeyboardFocus.h).
    const KeyboardFocus& Focus() const { return focus_; }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Asked in the input step where the pointer is in the world and which object is on top there.
    void SetPointerResolver(PointerResolver resolver) { pointerResolver_ = std::move(resolver); }
    // What the pointer would find at a screen position now; nullopt in a world without a hit test.
    std::optional<PointerView> ResolvePointer(Vector2 screenPosition) const {
        if (!pointerResolver_) return std::nullopt;
        return pointerResolver_(screenPosition);
    }

    Services& GetServices() { return services_; }

private:
    friend class GameObject;
    friend class Component;
    void Adopt(GameObject& object);
    void AdoptComponent(Component& component);
    void Awaken(GameObject& object);
    void WakeComponent(Component& component);
    void RefreshActivity(GameObject& object);
    void RefreshEnabled(Component& component);
    void Disable(Component& component);
    std::unique_ptr<GameObject> TakeRoot(GameObject& object);
    void AddRoot(std::unique_ptr<GameObject> root);
    void TearDown(GameObject& object);
    void ApplyDestroys();
    void ApplySceneChange();
    void ActivateStaged();
    std::vector<Component*> Snapshot() const;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::vector<std::unique_ptr<GameObject>> sceneRoots_, keptRoots_, stagedRoots_;
    std::vector<GameObject*> keepWhenActive_;  // staged roots a builder asked to keep
    bool isBuilding_ = false;
    std::optional<std::string> pendingScene_;
    std::shared_ptr<SceneLoading> loading_;
    bool isLoadingBuilt_ = false;

    std::vector<Component*> components_;  // awake components in creation order
    std::vector<GameObject*> destroyQueue_;

    FrameTime time_;
    TaskClock taskClock_;
    double timeScale_ = 1.0;
    bool isPaused_ = false;
    bool hasBegun_ = false;
    bool isNextFrameAsked_ = false;
    LocalDateTimeSource localDateTime_;
    Random random_;
    Input input_;
    KeyboardFocus focus_;
    Vector2 screenSize_{540, 960};
    PointerResolver pointerResolver_;
    Services services_;
};

}  // namespace Platform
