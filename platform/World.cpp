// Lifecycle bookkeeping. Objects built outside the world (templates, scene builders) wake when
// they join it; anything removed is torn down at the end of the frame, never while walked.
#include "platform/World.h"

#include "platform/Log.h"

#include <algorithm>
#include <cassert>

namespace Platform {

World::World(std::uint32_t seed, LocalDateTimeSource localDateTime)
    : localDateTime_(std::move(localDateTime)), random_(seed) {}

// Both root lists are torn down before either is freed, so a component's OnDisable or OnDestroy
// can still reach objects in other roots. Staged roots have not been adopted, so they are simply
// freed.
World::~World() {
    for (auto* roots : {&sceneRoots_, &keptRoots_})
        for (auto& root : *roots) TearDown(*root);
    sceneRoots_.clear();
    keptRoots_.clear();
    stagedRoots_.clear();
}

void World::RegisterScene(std::string sceneName, SceneBuilder builder) {
    scenes_[std::move(sceneName)] = std::move(builder);
}

bool World::HasScene(std::string_view sceneName) const {
    return scenes_.find(sceneName) != scenes_.end();
}

// Only records the name; ApplySceneChange does the work. A second call before then overwrites the
// first. The name is checked here because scenes_.at would throw on an unknown one later.
bool World::LoadScene(std::string_view sceneName) {
    if (!HasScene(sceneName)) {
        Log::Error("no scene \"" + std::string(sceneName) + "\"");
        return false;
    }
    pendingScene_ = std::string(sceneName);
    return true;
}

std::shared_ptr<SceneLoading> World::LoadSceneAsync(std::string_view sceneName) {
    if (!HasScene(sceneName)) {
        Log::Error("no scene \"" + std::string(sceneName) + "\"");
        return nullptr;
    }
    // Only the handle in loading_ is advanced, so a replaced handle keeps its last progress and
    // its isDone stays false.
    if (loading_ && !loading_->isDone)
        Log::Warning("scene \"" + loading_->sceneName + "\" is replaced before its activation");
    loading_ = std::make_shared<SceneLoading>();
    loading_->sceneName = std::string(sceneName);
    isLoadingBuilt_ = false;
    stagedRoots_.clear();
    // These are raw pointers into stagedRoots_, so they must go whenever the staged roots are
    // freed.
    keepWhenActive_.clear();
    return loading_;
}

void World::KeepOnLoad(GameObject& object) {
    if (object.world_ == nullptr && object.parent_ == nullptr) {
        // A root a scene builder is still making: kept once its scene is active.
        const bool isStaged =
            std::any_of(stagedRoots_.begin(), stagedRoots_.end(), [&](const auto& r) { return r.get() == &object; });
        if (isStaged) keepWhenActive_.push_back(&object);
        return;
    }
    // An object of another world, or a child not yet adopted, is left alone.
    if (object.world_ != this) return;
    if (object.parent_ != nullptr) object.SetParent(nullptr);
    const auto found =
        std::find_if(sceneRoots_.begin(), sceneRoots_.end(), [&](const auto& r) { return r.get() == &object; });
    if (found == sceneRoots_.end()) return;  // already kept
    // Only the owning pointer moves between the lists. The object keeps its address, so raw
    // pointers to it stay valid, and nothing is torn down or woken again.
    keptRoots_.push_back(std::move(*found));
    sceneRoots_.erase(found);
}

GameObject& World::CreateObject(std::string objectName) {
    auto object = std::make_unique<GameObject>(std::move(objectName));
    GameObject& created = *object;
    AddRoot(std::move(object));
    return created;
}

GameObject& World::Instantiate(const Template& objectTemplate, GameObject* parent) {
    std::unique_ptr<GameObject> object = objectTemplate();
    assert(object && "a template builds an object");
    if (parent != nullptr) return parent->AddChild(std::move(object));
    GameObject& created = *object;
    AddRoot(std::move(object));
    return created;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    // The lambda may hold a reference because it is called before this function returns.
    return Instantiate([&original] { return original.Clone(); }, parent);
}

void World::AddRoot(std::unique_ptr<GameObject> root) {
    GameObject& added = *root;
    if (isBuilding_) {
        // While a builder runs, new roots collect here without a world or Awake, so the current
        // scene goes on undisturbed until ActivateStaged.
        stagedRoots_.push_back(std::move(root));
        return;  // wakes when the scene is activated
    }
    // The root is listed before Adopt wakes it, so Find already sees it from within its own Awake.
    sceneRoots_.push_back(std::move(root));
    Adopt(added);
}

// Hands ownership of a root to the caller, whichever list holds it, and keeps the order of the
// others. Null means the object is not a root of this world.
std::unique_ptr<GameObject> World::TakeRoot(GameObject& object) {
    for (auto* roots : {&sceneRoots_, &keptRoots_, &stagedRoots_}) {
        const auto found =
            std::find_if(roots->begin(), roots->end(), [&](const auto& r) { return r.get() == &object; });
        if (found == roots->end()) continue;
        std::unique_ptr<GameObject> taken = std::move(*found);
        roots->erase(found);
        return taken;
    }
    return nullptr;
}

void World::Destroy(GameObject& object) {
    // A second request is ignored: the queue holds raw pointers, and a duplicate would be freed
    // twice. Until ApplyDestroys runs, the object stays in the tree and Find still returns it.
    if (object.isDestroyQueued_) return;
    object.isDestroyQueued_ = true;
    destroyQueue_.push_back(&object);
}

namespace {

// Depth-first: the first object named `first` whose subtree holds the rest of the path.
GameObject* FindPathBelow(GameObject& object, std::string_view first, std::string_view rest, bool hasRest) {
    if (object.name == first) {
        GameObject* found = hasRest ? object.FindChild(rest) : &object;
        // A matching name without the rest of the path does not end the search. With two objects
        // named "Panel" and only the second holding "OK", "Panel/OK" passes over the first and
        // finds the second.
        if (found != nullptr) return found;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (GameObject* found = FindPathBelow(*object.Child(i), first, rest, hasRest)) return found;
    return nullptr;
}

}  // namespace

GameObject* World::Find(std::string_view nameOrPath) const {
    const bool isFromRoot = nameOrPath.starts_with('/');
    if (isFromRoot) nameOrPath.remove_prefix(1);
    // "/Canvas/Panel/OK" has lost its leading slash here, so it splits into first "Canvas" and
    // rest "Panel/OK". A plain "OK" has no slash; substr then takes the whole name and hasRest is
    // false.
    const std::size_t slash = nameOrPath.find('/');
    const bool hasRest = slash != std::string_view::npos;
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = hasRest ? nameOrPath.substr(slash + 1) : std::string_view{};
    for (const auto* roots : {&sceneRoots_, &keptRoots_}) {
        for (const auto& root : *roots) {
            GameObject* found = nullptr;
            if (!isFromRoot) found = FindPathBelow(*root, first, rest, hasRest);
            else if (root->name == first) found = hasRest ? root->FindChild(rest) : root.get();
            if (found != nullptr) return found;
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto* roots : {&sceneRoots_, &keptRoots_})
        for (const auto& root : *roots)
            root->ForEachInSubtree([&](GameObject& object) {
                if (object.tag == tag) found.push_back(&object);
            });
    return found;
}

void World::SendMessage(std::string_view objectName, std::string_view operation, const std::any& argument) {
    if (GameObject* object = Find(objectName)) {
        object->SendMessage(operation, argument);
    } else {
        Log::Debug("message \"" + std::string(operation) + "\" to missing object \"" + std::string(objectName) + "\"");
    }
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& root : sceneRoots_) roots.push_back(root.get());
    for (const auto& root : keptRoots_) roots.push_back(root.get());
    return roots;
}

// Lifecycle.

void World::Adopt(GameObject& object) {
    // The whole subtree gets its world, inactive objects included, before the first Awake runs, so
    // an Awake can use the world through any object below the root.
    object.ForEachInSubtree([this](GameObject& o) { o.world_ = this; });
    // An inactive object stays asleep here; RefreshActivity wakes it once it is active in the
    // hierarchy.
    if (object.ActiveInHierarchy()) Awaken(object);
}

void World::AdoptComponent(Component& component) {
    if (component.owner_->ActiveInHierarchy()) WakeComponent(component);
}

void World::Awaken(GameObject& object) {
    // Checking the object's own flag is enough: Adopt and RefreshActivity have checked the
    // ancestors, and the recursion stops at an inactive child. Walking a subtree twice does no
    // harm, since WakeComponent skips what is already done.
    if (!object.ActiveSelf()) return;
    // By index: Awake may add components or children, which then wake by themselves.
    for (std::size_t i = 0; i < object.components_.size(); ++i) WakeComponent(*object.components_[i]);
    for (std::size_t i = 0; i < object.children_.size(); ++i) Awaken(*object.children_[i]);
}

void World::WakeComponent(Component& component) {
    if (!component.isAwake_) {
        // Set before Awake runs, so a nested wake of the same component cannot call Awake twice. A
        // disabled component on an active object gets its Awake too, but no OnEnable.
        component.isAwake_ = true;
        // Keeps components_ sorted by creation index however late a component wakes. With 3, 7 and
        // 9 awake, a component with index 5 goes between 3 and 7.
        const auto at =
            std::upper_bound(components_.begin(), components_.end(), component.creationIndex_,
                             [](std::uint64_t index, const Component* c) { return index < c->creationIndex_; });
        components_.insert(at, &component);
        component.Awake();
    }
    // Tested after Awake, which may itself have disabled the component or deactivated its object.
    if (component.isEnabled_ && !component.isEnableCalled_ && component.owner_->ActiveInHierarchy()) {
        component.isEnableCalled_ = true;
        component.OnEnable();
    }
}

void World::Disable(Component& component) {
    // Pairs each OnDisable with an earlier OnEnable. isEnabled_ is not touched, so a component
    // whose object was deactivated gets OnEnable again when the object returns.
    if (!component.isEnableCalled_) return;
    component.isEnableCalled_ = false;
    component.OnDisable();
}

void World::RefreshActivity(GameObject& object) {
    if (object.ActiveInHierarchy()) {
        Awaken(object);
        return;
    }
    object.ForEachInSubtree([this](GameObject& o) {
        for (const auto& component : o.components_) {
            Disable(*component);
            // Deactivating an object ends its tasks for good. Disabling just the component, in
            // RefreshEnabled, leaves them: Advance skips them while it is disabled and steps them
            // again once it is enabled.
            component->StopAllTasks();
        }
    });
}

void World::RefreshEnabled(Component& component) {
    if (component.isEnabled_) {
        if (component.owner_->ActiveInHierarchy()) WakeComponent(component);
    } else {
        Disable(component);
    }
}

// Runs the farewell callbacks and removes the subtree from the world's bookkeeping, but frees
// nothing; the caller does that afterwards. The two passes ensure that every component in the
// subtree has been disabled before the first OnDestroy.
void World::TearDown(GameObject& object) {
    object.ForEachInSubtree([this](GameObject& o) {
        input_.Forget(o);
        focus_.Forget(o);
        std::erase(destroyQueue_, &o);  // going now; a queued pointer would dangle
        for (const auto& component : o.components_) Disable(*component);
    });
    object.ForEachInSubtree([this](GameObject& o) {
        for (const auto& component : o.components_) {
            // A component that never woke gets no OnDestroy, as it had no Awake to undo.
            if (component->isAwake_) component->OnDestroy();
            component->StopAllTasks();
            const auto found = std::find(components_.begin(), components_.end(), component.get());
            if (found != components_.end()) components_.erase(found);
        }
    });
}

// The frame.

std::vector<Component*> World::Snapshot() const {
    // A copy, because a callback may wake components and so insert into components_ during the
    // walk. Newcomers are met from the next snapshot on.
    return components_;
}

void World::BeginFrame(Seconds realNow) {
    const double now = realNow.count();
    // The first call has no earlier frame to measure from, so it only sets the base time and
    // leaves the deltas alone.
    if (hasBegun_) {
        ++time_.frameCount;
        time_.realDeltaSeconds = now - time_.realSeconds;
        // A long stall (a debugger, a slow load) must not fling the game forward.
        time_.deltaSeconds = isPaused_ ? 0.0 : std::min(time_.realDeltaSeconds, 0.25) * timeScale_;
        time_.gameSeconds += time_.deltaSeconds;
    }
    hasBegun_ = true;
    time_.realSeconds = now;
    time_.timeScale = timeScale_;
    time_.isPaused = isPaused_;
    // Counts frames begun, so a task started before the first frame resumes in it.
    taskClock_ = {time_.frameCount + 1, time_.gameSeconds, time_.realSeconds};

    // Cleared at the start of the frame, so a request made during it is still there when
    // RestSeconds is asked afterwards.
    isNextFrameAsked_ = false;
    input_.BeginFrame();
    // Without a resolver the screen position doubles as the world position and there is no target.
    const PointerView view = pointerResolver_ ? pointerResolver_(input_.position_) : PointerView{input_.position_};
    input_.worldPosition_ = view.world;
    input_.target_ = view.target;
    if (input_.isPressedThisFrame_) input_.pressTarget_ = input_.target_;
}

void World::Advance() {
    focus_.Step(*this, input_);
    for (Component* component : Snapshot()) {
        // A component that is not enabled keeps its Start for the first frame in which it is.
        if (component->hasStarted_ || !component->isEnableCalled_) continue;
        component->hasStarted_ = true;
        component->Start();
    }
    // A component woken during the Start loop is in this snapshot but has not started, so its
    // first Update comes next frame, after its Start. Tasks and Animate ask only for OnEnable and
    // may run for it in this frame.
    for (Component* component : Snapshot())
        if (component->hasStarted_ && component->isEnableCalled_) component->Update();
    for (Component* component : Snapshot())
        if (component->isEnableCalled_ && !component->tasks_.empty()) component->StepTasks();
    for (Component* component : Snapshot())
        if (component->isEnableCalled_) component->Animate(time_.deltaSeconds);
}

double World::RestSeconds(double longest) const {
    if (isNextFrameAsked_ || (loading_ && !loading_->isDone) || pendingScene_ || !destroyQueue_.empty()) return 0;
    double rest = longest;
    for (const Component* component : components_) {
        // Advance runs nothing on such a component, so its tasks must not shorten the rest.
        if (!component->isEnableCalled_) continue;
        if (!component->hasStarted_ || component->IsMoving()) return 0;
        for (const Task& task : component->tasks_) {
            const std::optional<TaskWake> wake = task.NextWake();
            if (!wake) continue;
            switch (wake->kind) {
                case TaskWake::Kind::NextFrame: return 0;
                case TaskWake::Kind::GameTime:
                    // Converts game time to real time: a wait until 12 at game time 10 and scale 2
                    // is due in 1 real second. While paused or at scale 0 it cannot come due, and
                    // the test also avoids a division by zero.
                    if (!isPaused_ && timeScale_ > 0)
                        rest = std::min(rest, (wake->at - time_.gameSeconds) / timeScale_);
                    break;
                case TaskWake::Kind::RealTime: rest = std::min(rest, wake->at - time_.realSeconds); break;
                case TaskWake::Kind::Condition: break;
            }
        }
    }
    // A wait that is already overdue gives a negative rest.
    return std::max(rest, 0.0);
}

void World::EndFrame() {
    ApplyPendingChanges();
    // Cleared only after the frame in which the press ended, so that frame's steps can still
    // compare the release with where the press began.
    if (!input_.isHeld_) input_.pressTarget_ = nullptr;
}

void World::ApplyPendingChanges() {
    ApplyDestroys();
    ApplySceneChange();
    // The scene change runs OnDestroy, Awake and OnEnable, which may queue further destroys; these
    // are applied now rather than a frame later.
    ApplyDestroys();
}

void World::ApplyDestroys() {
    while (!destroyQueue_.empty()) {
        // Takes the queue first, because OnDestroy may queue more objects; the loop then handles
        // those as a new batch.
        std::vector<GameObject*> queued = std::exchange(destroyQueue_, {});
        // An object whose ancestor is queued goes with the ancestor.
        std::erase_if(queued, [&](GameObject* object) {
            for (GameObject* other : queued)
                if (other != object && other->IsAncestorOf(*object)) return true;
            return false;
        });
        // The whole batch is torn down before any of it is freed, so callbacks can still reach the
        // other objects in it.
        for (GameObject* object : queued) TearDown(*object);
        for (GameObject* object : queued) {
            std::unique_ptr<GameObject> owned =
                object->parent_ != nullptr ? object->DetachFromParent() : TakeRoot(*object);
            owned.reset();
        }
    }
}

void World::ApplySceneChange() {
    // An unfinished background load comes first: a pending LoadScene waits until that load is
    // done.
    if (loading_ && !loading_->isDone) {
        if (!isLoadingBuilt_) {
            isBuilding_ = true;
            // The builder runs to its end in this one call. Activation is the other branch, so it
            // comes at the next call at the earliest, even when already allowed.
            scenes_.at(loading_->sceneName)(*this);
            isBuilding_ = false;
            isLoadingBuilt_ = true;
            loading_->progress = 0.9f;
        } else if (loading_->allowActivation) {
            ActivateStaged();
            loading_->progress = 1.0f;
            loading_->isDone = true;
            activeScene_ = loading_->sceneName;
            Log::Info("scene \"" + activeScene_ + "\" is active");
        }
        return;
    }
    if (!pendingScene_) return;
    // The request is cleared before the builder and the callbacks run, so a LoadScene made by one
    // of them is kept for the next change.
    const std::string sceneName = *std::exchange(pendingScene_, std::nullopt);
    isBuilding_ = true;
    std::vector<std::unique_ptr<GameObject>> previouslyStaged = std::exchange(stagedRoots_, {});
    std::vector<GameObject*> previouslyKept = std::exchange(keepWhenActive_, {});
    scenes_.at(sceneName)(*this);
    isBuilding_ = false;
    ActivateStaged();
    stagedRoots_ = std::move(previouslyStaged);
    keepWhenActive_ = std::move(previouslyKept);
    activeScene_ = sceneName;
    Log::Info("scene \"" + activeScene_ + "\" is active");
}

void World::ActivateStaged() {
    // Walked by index because OnDestroy may add roots; those are then torn down too. Kept roots
    // are not in this list and live on.
    for (std::size_t i = 0; i < sceneRoots_.size(); ++i) TearDown(*sceneRoots_[i]);
    sceneRoots_.clear();
    std::vector<std::unique_ptr<GameObject>> staged = std::exchange(stagedRoots_, {});
    for (auto& root : staged) {
        GameObject& added = *root;
        sceneRoots_.push_back(std::move(root));
        Adopt(added);
    }
    // Must follow the adoption above: KeepOnLoad moves only objects that belong to this world and
    // are listed in sceneRoots_.
    for (GameObject* kept : std::exchange(keepWhenActive_, {})) KeepOnLoad(*kept);
}

}  // namespace Platform
