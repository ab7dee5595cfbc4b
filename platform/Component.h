// The base of every behaviour on a scene object: lifecycle calls, owned tasks and named operations.
#pragma once
#include "platform/Task.h"

#include <any>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class GameObject;
class World;

class Component {
public:
    Component() = default;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // A fresh copy for a cloned object tree: the settings, none of the state of a running
    // component (owner, tasks, operations, lifecycle). Null for a component that cannot be
    // copied; a clone then goes without it.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    // Lifecycle, in this order: Awake once when the object is first active in the world, OnEnable
    // each time it becomes active and enabled, Start once before its first Update, Update each
    // frame while active and enabled, OnDisable when it stops being so, OnDestroy once at the end.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Called in the frame's animation step, after tasks, for active and enabled components.
    virtual void Animate(double /*deltaSeconds*/) {}
    // True while the component changes what is drawn by itself from frame to frame (an
    // animation playing): the frame loop then runs at its full rate instead of resting.
    virtual bool IsMoving() const { return false; }

    GameObject& Owner() const { return *owner_; }
    World& GetWorld() const;
    World* GetWorldOrNull() const;  // null while the object is still being built
    bool IsEnabled() const { return isEnabled_; }
    void SetEnabled(bool isEnabled);
    // Active and enabled, with OnEnable called: the state in which it updates and draws.
    bool IsActiveAndEnabled() const { return isEnableCalled_; }

    // Starts a task owned by this component; it runs to its first wait at once. The task ends
    // when it returns, when the object goes inactive, or when the component is destroyed. On an
    // inactive or disabled component, or one not yet in the world, it is refused with a warning.
    void StartTask(Task task);
    void StopAllTasks();
    std::size_t RunningTaskCount() const;

    // Operations other objects may invoke by name through SendMessage.
    void RegisterOperation(std::string name, std::function<void(const std::any&)> operation);
    // An operation that is a task: the message starts it.
    void RegisterTaskOperation(std::string name, std::function<Task(const std::any&)> operation);
    // Runs the named operation; false when this component has none by that name.
    bool Invoke(std::string_view name, const std::any& argument);

protected:
    // Copies nothing of the base: a copy starts unattached, as a new component does.
    Component(const Component&) : Component() {}

private:
    friend class GameObject;
    friend class World;
    void StepTasks();

    GameObject* owner_ = nullptr;
    std::uint64_t creationIndex_ = 0;
    bool isEnabled_ = true;
    bool isAwake_ = false;
    bool isEnableCalled_ = false;
    bool hasStarted_ = false;
    bool isSteppingTasks_ = false;
    bool hasStopRequest_ = false;
    std::list<Task> tasks_;  // a list, so a task started while others step never moves them
    std::map<std::string, std::function<void(const std::any&)>, std::less<>> operations_;
};

}  // namespace Platform
