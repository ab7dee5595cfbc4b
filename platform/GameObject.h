// A scene object: name, tag, active flag, ordered children, a transform and its components.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform {

class World;

struct Transform {
    Vector3 localPosition;           // world units, or canvas units under a canvas; z orders sprites
    float localRotationDegrees = 0;  // about the view axis, counter-clockwise
    Vector2 localScale{1.0f, 1.0f};
};

class GameObject {
public:
    explicit GameObject(std::string objectName = "GameObject");
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    int layer = 0;  // 0..31; a camera draws the layers of its culling mask
    Transform transform;

    bool ActiveSelf() const { return isActiveSelf_; }
    bool ActiveInHierarchy() const;
    // Deactivating calls OnDisable below and ends the components' tasks; activating wakes them.
    void SetActive(bool isActive);

    GameObject* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    // Content is addressed by position: null when there is no child at `index`.
    GameObject* Child(std::size_t index) const;
    std::size_t SiblingIndex() const;
    GameObject& AddChild(std::unique_ptr<GameObject> child);
    GameObject& CreateChild(std::string childName);
    // Moves this object under `newParent` (null: a root of the current scene), keeping its
    // local transform.
    void SetParent(GameObject* newParent);
    // A direct child by name, or a path of names "Panel/OK"; null when missing.
    GameObject* FindChild(std::string_view path) const;
    // Depth-first, this object included.
    GameObject* FindInSubtree(std::string_view objectName);
    void ForEachInSubtree(const std::function<void(GameObject&)>& visit);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components_)
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParents() const {
        for (const GameObject* object = this; object != nullptr; object = object->parent_)
            if (T* found = object->GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Runs the named operation on every component that has it. Nothing happens (but a debug
    // line) when none has it.
    void SendMessage(std::string_view operation, const std::any& argument = {});

    Affine LocalMatrix() const;
    Affine WorldMatrix() const;
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector2 position);
    bool IsAncestorOf(const GameObject& other) const;

    // A copy of the tree below and including this object, outside any world: names, tags,
    // layers, active flags, transforms and every component that can be cloned.
    std::unique_ptr<GameObject> Clone() const;

    // The world this object lives in; null while a builder is still putting it together.
    World* GetWorld() const { return world_; }

private:
    friend class World;
    void Attach(std::unique_ptr<Component> component);
    std::unique_ptr<GameObject> DetachFromParent();

    bool isActiveSelf_ = true;
    bool isDestroyQueued_ = false;
    GameObject* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A template: a builder that makes a fresh object tree each time it is instantiated (an
// object tree kept aside serves too: World::Instantiate clones it).
using Template = std::function<std::unique_ptr<GameObject>()>;

}  // namespace Platform
