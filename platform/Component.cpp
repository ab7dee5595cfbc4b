// Tasks stop between steps, never inside the coroutine that asked: a task may hide its own object.
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <cassert>

namespace Platform {

// Runs a component's tasks and named operations and passes changes of its enabled flag to the
// world. StartTask runs a task to its first wait and keeps it in tasks_, StepTasks advances the
// kept ones and drops those that finish, and StopAllTasks clears the list. These three share
// isSteppingTasks_ and hasStopRequest_: a stop asked for while a task runs is only noted, and
// carried out once control is back outside.
Component::~Component() = default;

World& Component::GetWorld() const {
    assert(owner_ != nullptr && owner_->GetWorld() != nullptr && "component used before its object is in the world");
    return *owner_->GetWorld();
}

World* Component::GetWorldOrNull() const {
    return owner_ != nullptr ? owner_->GetWorld() : nullptr;
}

void Component::SetEnabled(bool isEnabled) {
    if (isEnabled_ == isEnabled) return;
    isEnabled_ = isEnabled;
    if (owner_ != nullptr && owner_->GetWorld() != nullptr) owner_->GetWorld()->RefreshEnabled(*this);
}

void Component::StartTask(Task task) {
    if (!task.IsValid()) return;
    // As in the frame loop, only an active, enabled component runs tasks; one started elsewhere
    // would never be stepped, or would outlive the deactivation that should have ended it.
    if (owner_ == nullptr || owner_->GetWorld() == nullptr || !owner_->ActiveInHierarchy() || !isEnabled_) {
        Log::Warning("a task cannot start on the inactive or unbuilt object \"" +
                     (owner_ != nullptr ? owner_->name : std::string("?")) + "\"");
        return;
    }
    Task& started = tasks_.emplace_back(std::move(task));
    // A task may start another from inside StepTasks or Begin, so the earlier value is put back
    // afterwards instead of false; only the outermost call then carries out a stop.
    const bool wasStepping = std::exchange(isSteppingTasks_, true);
    started.Begin(GetWorld().GetTaskClock());
    isSteppingTasks_ = wasStepping;
    if (started.Failure()) Log::Error("a task of object \"" + Owner().name + "\" ended by an exception");
    if (!wasStepping && hasStopRequest_) StopAllTasks();
}

void Component::StopAllTasks() {
    if (isSteppingTasks_) {
        hasStopRequest_ = true;
        return;
    }
    hasStopRequest_ = false;
    tasks_.clear();
}

std::size_t Component::RunningTaskCount() const {
    std::size_t count = 0;
    // A task that finished within StartTask stays listed until the next StepTasks, so done ones
    // are not counted.
    for (const Task& task : tasks_) count += task.IsDone() ? 0 : 1;
    return count;
}

void Component::StepTasks() {
    isSteppingTasks_ = true;
    // A task started by one of these steps lands at the list's end and is reached in this same
    // pass.
    for (auto it = tasks_.begin(); it != tasks_.end() && !hasStopRequest_;) {
        if (!it->Step()) {
            if (it->Failure()) Log::Error("a task of object \"" + Owner().name + "\" ended by an exception");
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    isSteppingTasks_ = false;
    if (hasStopRequest_) StopAllTasks();
}

void Component::RegisterOperation(std::string name, std::function<void(const std::any&)> operation) {
    operations_[std::move(name)] = std::move(operation);
}

void Component::RegisterTaskOperation(std::string name, std::function<Task(const std::any&)> operation) {
    // The stored function points at this component, which holds because copying a component leaves
    // operations_ behind.
    operations_[std::move(name)] = [this, start = std::move(operation)](const std::any& argument) {
        StartTask(start(argument));
    };
}

bool Component::Invoke(std::string_view name, const std::any& argument) {
    const auto found = operations_.find(name);
    if (found == operations_.end()) return false;
    const auto operation = found->second;  // a copy: the operation may replace itself
    operation(argument);
    return true;
}

}  // namespace Platform
