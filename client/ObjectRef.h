// A reference to a scene object that knows when the object is gone: menu panels die with the
// menu screen while the controller that points at them lives on, so every use asks first.
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"

#include <memory>

namespace LettrixClient {

// Rides on the object; its token dies with it.
class LifeToken : public Platform::Component {
public:
    std::shared_ptr<const char> token = std::make_shared<const char>('\0');
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Platform::GameObject* object);  // NOLINT: a reference is made from an object pointer on purpose
    ObjectRef(Platform::GameObject& object) : ObjectRef(&object) {}

    // The object while it exists, else null.
    Platform::GameObject* get() const { return alive_.expired() ? nullptr : object_; }
    explicit operator bool() const { return get() != nullptr; }
    Platform::GameObject* operator->() const { return get(); }

    // Shown: the object exists and is set active.
    bool IsShowing() const;
    // Shows or hides the object when it exists.
    void SetActive(bool isActive) const;

private:
    Platform::GameObject* object_ = nullptr;
    std::weak_ptr<const char> alive_;
};

}  // namespace LettrixClient
