// Changes of activity and parenthood are reported to the world, which runs the lifecycle calls.
#include "platform/GameObject.h"

#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <cassert>

namespace Platform {
namespace {
// Keeps the tree of scene objects: a parent owns its children through unique pointers, while
// `parent_` and `world_` are plain back pointers. Adding a child or component, or changing the
// effective activity, updates the tree first and then tells the world if there is one, so a tree
// still being built changes silently. Activity and world matrices are not cached; they are worked
// out by walking up the parents at each call, so moving a parent shows at once in everything below
// it.
std::uint64_t componentsCreated = 0;  // orders Update by creation, whichever object was built first
}  // namespace

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}

GameObject::~GameObject() {
    // Children first, then components: a component's destructor may still look at its children.
    children_.clear();
    components_.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* object = this; object != nullptr; object = object->parent_)
        if (!object->isActiveSelf_) return false;
    return true;
}

void GameObject::SetActive(bool isActive) {
    if (isActiveSelf_ == isActive) return;
    // Read before the flag changes, because the world is told only when the effective state flips:
    // an object under an inactive parent changes its own flag and nothing else happens.
    const bool wasActive = ActiveInHierarchy();
    isActiveSelf_ = isActive;
    if (world_ != nullptr && wasActive != ActiveInHierarchy()) world_->RefreshActivity(*this);
}

GameObject* GameObject::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::size_t GameObject::SiblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child) {
    assert(child && child->parent_ == nullptr && "a child joins one parent");
    GameObject& added = *child;
    added.parent_ = this;
    children_.push_back(std::move(child));
    if (world_ != nullptr) world_->Adopt(added);
    return added;
}

GameObject& GameObject::CreateChild(std::string childName) {
    return AddChild(std::make_unique<GameObject>(std::move(childName)));
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (parent_ == nullptr) return nullptr;
    auto& siblings = parent_->children_;
    const auto found =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    assert(found != siblings.end() && "a child is among its parent's children");
    // Ownership is taken out before the slot is erased; erasing the slot as it stood would destroy
    // this object. The caller must keep the returned pointer for the same reason.
    std::unique_ptr<GameObject> self = std::move(*found);
    siblings.erase(found);
    parent_ = nullptr;
    return self;
}

void GameObject::SetParent(GameObject* newParent) {
    // Moving an object under itself or one of its descendants would make a cycle of owners that no
    // root reaches, so such calls are ignored, as is a move to the present parent.
    if (newParent == parent_ || newParent == this || (newParent != nullptr && IsAncestorOf(*newParent))) return;
    World* world = world_;
    const bool wasActive = ActiveInHierarchy();
    std::unique_ptr<GameObject> self =
        parent_ != nullptr ? DetachFromParent() : (world != nullptr ? world->TakeRoot(*this) : nullptr);
    if (!self) return;  // an object still being built is moved by AddChild, not here
    if (newParent != nullptr) {
        newParent->children_.push_back(std::move(self));
        parent_ = newParent;
    } else if (world != nullptr) {
        world->AddRoot(std::move(self));
    }
    if (world_ != nullptr && wasActive != ActiveInHierarchy()) world_->RefreshActivity(*this);
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& child : children_) {
        if (child->name != first) continue;
        if (slash == std::string_view::npos) return child.get();
        // A failed branch does not end the search: with two children named Panel, "Panel/OK" is
        // found in the second when the first has no OK.
        if (GameObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindInSubtree(std::string_view objectName) {
    if (name == objectName) return this;
    for (const auto& child : children_)
        if (GameObject* found = child->FindInSubtree(objectName)) return found;
    return nullptr;
}

void GameObject::ForEachInSubtree(const std::function<void(GameObject&)>& visit) {
    visit(*this);
    // By index with the size read afresh, so children that `visit` appends are visited too and a
    // growing vector breaks no iterator.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInSubtree(visit);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    component->creationIndex_ = ++componentsCreated;
    Component& added = *component;
    components_.push_back(std::move(component));
    if (world_ != nullptr) world_->AdoptComponent(added);
}

std::unique_ptr<GameObject> GameObject::Clone() const {
    auto copy = std::make_unique<GameObject>(name);
    copy->tag = tag;
    copy->layer = layer;
    copy->transform = transform;
    copy->isActiveSelf_ = isActiveSelf_;
    // The copy has no world yet, so attaching components and adding children to it adopts nothing.
    for (const auto& component : components_) {
        if (auto cloned = component->Clone()) copy->Attach(std::move(cloned));
        else Log::Warning("a component of \"" + name + "\" cannot be cloned and is left out");
    }
    for (const auto& child : children_) copy->AddChild(child->Clone());
    return copy;
}

void GameObject::SendMessage(std::string_view operation, const std::any& argument) {
    // `Invoke` stands left of the `||` below so that it runs for each component even after one has
    // handled the operation.
    bool wasHandled = false;
    // By index: an operation may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i)
        wasHandled = components_[i]->Invoke(operation, argument) || wasHandled;
    if (!wasHandled) Log::Debug("no operation \"" + std::string(operation) + "\" on \"" + name + "\"");
}

Affine GameObject::LocalMatrix() const {
    return Affine::FromParts(transform.localPosition.XY(), transform.localRotationDegrees, transform.localScale);
}

Affine GameObject::WorldMatrix() const {
    return parent_ != nullptr ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vector3 GameObject::WorldPosition() const {
    const Vector2 p = WorldMatrix().Apply({});
    // Depth is the plain sum of the local z values up the parents; rotation and scale leave it
    // alone. With z 2 under a parent at z 5 the result is 7.
    float z = 0;
    for (const GameObject* object = this; object != nullptr; object = object->parent_)
        z += object->transform.localPosition.z;
    return {p.x, p.y, z};
}

void GameObject::SetWorldPosition(Vector2 position) {
    // Goes back through the parent's matrix: under an unrotated root at x 10 with scale 2, world x
    // 14 becomes local x 2. The local z keeps its value.
    const Vector2 local = parent_ != nullptr ? parent_->WorldMatrix().Inverse().Apply(position) : position;
    transform.localPosition.x = local.x;
    transform.localPosition.y = local.y;
}

bool GameObject::IsAncestorOf(const GameObject& other) const {
    for (const GameObject* object = other.parent_; object != nullptr; object = object->parent_)
        if (object == this) return true;
    return false;
}

}  // namespace Platform
