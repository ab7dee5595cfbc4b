// The order is worked out again at each key, from what is shown then: windows open and close,
// and buttons come and go, between two presses of Tab.
#include "platform/KeyboardFocus.h"

#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/FocusTarget.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneView.h"
#include "platform/TextField.h"
#include "platform/World.h"

#include <algorithm>

namespace Platform {
namespace {

// A control as the pointer sees one: a button, a field or a control with a script of its own.
bool IsControl(const GameObject& object) {
    const Button* button = object.GetComponent<Button>();
    const TextField* field = object.GetComponent<TextField>();
    const FocusTarget* target = object.GetComponent<FocusTarget>();
    return (button != nullptr && button->IsEnabled()) || (field != nullptr && field->IsEnabled()) ||
           (target != nullptr && target->IsEnabled());
}

bool IsFocusable(const GameObject& object) {
    if (!object.ActiveInHierarchy() || !IsControl(object)) return false;
    const Button* button = object.GetComponent<Button>();
    return button == nullptr || button->IsInteractable();
}

// The window the keys work in: the topmost one marked ClosedByBack; null for the whole screen.
GameObject* ActiveWindow(const World& world) {
    const ClosedByBack* window = TopmostClosedByBack(world);
    return window != nullptr ? &window->Owner() : nullptr;
}

// Whether a tap at the control's middle would reach it: what a shade or a window covers, or
// a scroll view clips away, the keys do not reach either.
bool IsReachable(const World& world, const GameObject& object, const Rect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return false;
    const std::optional<PointerView> view = world.ResolvePointer({rect.x + rect.width / 2, rect.y + rect.height / 2});
    if (!view) return true;  // a world without a hit test: whatever is shown
    // As a button takes the pointer: the nearest control above the object hit.
    for (const GameObject* at = view->target; at != nullptr; at = at->Parent())
        if (IsControl(*at)) return at == &object;
    return false;
}

bool CanKeepFocus(const World& world, const GameObject& object) {
    if (!IsFocusable(object)) return false;
    const GameObject* window = ActiveWindow(world);
    if (window != nullptr && window != &object && !window->IsAncestorOf(object)) return false;
    return IsReachable(world, object, ScreenRectOf(world, object, world.ScreenSize()));
}

struct Placed {
    GameObject* object;
    Rect rect;
};

void TakeKeys(Input& input, std::initializer_list<Key> keys) {
    input.DropKeys([&](Key key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); });
}

}  // namespace

std::vector<GameObject*> FocusOrder(const World& world) {
    std::vector<GameObject*> scope;
    if (GameObject* window = ActiveWindow(world)) scope.push_back(window);
    else
        for (GameObject* root : world.Roots())
            if (root->ActiveSelf()) scope.push_back(root);
    std::vector<Placed> placed;
    for (GameObject* top : scope) {
        top->ForEachInSubtree([&](GameObject& object) {
            if (!IsFocusable(object)) return;
            const Rect rect = ScreenRectOf(world, object, world.ScreenSize());
            if (IsReachable(world, object, rect)) placed.push_back({&object, rect});
        });
    }
    // Rows first: a control whose middle lies within the row's first control shares its row.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.rect.y + a.rect.height / 2 < b.rect.y + b.rect.height / 2;
    });
    std::vector<GameObject*> order;
    for (std::size_t start = 0; start < placed.size();) {
        const Rect& first = placed[start].rect;
        std::size_t end = start + 1;
        while (end < placed.size() && placed[end].rect.y + placed[end].rect.height / 2 < first.y + first.height) ++end;
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.rect.x < b.rect.x; });
        for (std::size_t k = start; k < end; ++k) order.push_back(placed[k].object);
        start = end;
    }
    return order;
}

void KeyboardFocus::Step(World& world, Input& input) {
    if (input.IsPointerPressed()) focused_ = nullptr;
    const bool forward = input.IsKeyPressed(Key::Tab), backward = input.IsKeyPressed(Key::BackTab);
    if (focused_ != nullptr && !CanKeepFocus(world, *focused_)) focused_ = nullptr;
    if (!forward && !backward) {
        // A focused field takes Enter and Space itself (submitting, typing).
        if (focused_ == nullptr || !(input.IsKeyPressed(Key::Enter) || input.IsKeyPressed(Key::Space))) return;
        if (Button* button = focused_->GetComponent<Button>()) {
            TakeKeys(input, {Key::Enter, Key::Space});
            button->Click();
        } else if (FocusTarget* target = focused_->GetComponent<FocusTarget>(); target != nullptr && target->press) {
            TakeKeys(input, {Key::Enter, Key::Space});
            const auto press = target->press;  // pressing may take the control away
            press();
        }
        return;
    }
    TakeKeys(input, {Key::Tab, Key::BackTab});
    const std::vector<GameObject*> order = FocusOrder(world);
    auto at = std::find(order.begin(), order.end(), focused_);
    if (at == order.end()) {
        // A field focused by a tap is where Tab goes on from.
        at = std::find_if(order.begin(), order.end(), [](GameObject* object) {
            const TextField* field = object->GetComponent<TextField>();
            return field != nullptr && field->IsFocused();
        });
    }
    if (order.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t index = at == order.end() ? (forward ? -1 : count) : at - order.begin();
    index = (index + (forward ? 1 : -1) + count) % count;
    if (at != order.end())
        if (TextField* field = (*at)->GetComponent<TextField>()) field->Blur();
    focused_ = order[static_cast<std::size_t>(index)];
    if (TextField* field = focused_->GetComponent<TextField>()) field->Focus();
}

void KeyboardFocus::Forget(const GameObject& object) {
    if (focused_ != nullptr && (focused_ == &object || object.IsAncestorOf(*focused_))) focused_ = nullptr;
}

}  // namespace Platform
