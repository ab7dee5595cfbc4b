// The order is worked out again at each key, from what is shown then: windows open and close,
// and buttons come and go, between two presses of Tab.
#include "platform/KeyboardFocus.h"

#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/SceneView.h"
#include "platform/TextField.h"
#include "platform/World.h"

#include <algorithm>

namespace Platform {
namespace {

bool IsFocusable(GameObject& object) {
    if (!object.ActiveInHierarchy()) return false;
    if (const Button* button = object.GetComponent<Button>()) return button->IsEnabled() && button->IsInteractable();
    const TextField* field = object.GetComponent<TextField>();
    return field != nullptr && field->IsEnabled();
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
    if (ClosedByBack* window = TopmostClosedByBack(world)) scope.push_back(&window->Owner());
    else
        for (GameObject* root : world.Roots())
            if (root->ActiveSelf()) scope.push_back(root);
    std::vector<Placed> placed;
    for (GameObject* top : scope) {
        top->ForEachInSubtree([&](GameObject& object) {
            if (!IsFocusable(object)) return;
            const Rect rect = ScreenRectOf(world, object, world.ScreenSize());
            if (rect.width > 0 && rect.height > 0) placed.push_back({&object, rect});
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
    if (focused_ == nullptr && !forward && !backward) return;
    const std::vector<GameObject*> order = FocusOrder(world);
    auto at = std::find(order.begin(), order.end(), focused_);
    if (at == order.end()) {
        focused_ = nullptr;
        // A field focused by a tap is where Tab goes on from.
        at = std::find_if(order.begin(), order.end(), [](GameObject* object) {
            const TextField* field = object->GetComponent<TextField>();
            return field != nullptr && field->IsFocused();
        });
    }
    if (forward || backward) {
        TakeKeys(input, {Key::Tab, Key::BackTab});
        if (order.empty()) return;
        const auto count = static_cast<std::ptrdiff_t>(order.size());
        std::ptrdiff_t index = at == order.end() ? (forward ? -1 : count) : at - order.begin();
        index = (index + (forward ? 1 : -1) + count) % count;
        if (at != order.end())
            if (TextField* field = (*at)->GetComponent<TextField>()) field->Blur();
        focused_ = order[static_cast<std::size_t>(index)];
        if (TextField* field = focused_->GetComponent<TextField>()) field->Focus();
        return;
    }
    // A focused field takes Enter and Space itself (submitting, typing).
    Button* button = focused_ != nullptr ? focused_->GetComponent<Button>() : nullptr;
    if (button == nullptr || !(input.IsKeyPressed(Key::Enter) || input.IsKeyPressed(Key::Space))) return;
    TakeKeys(input, {Key::Enter, Key::Space});
    button->Click();
}

void KeyboardFocus::Forget(const GameObject& object) {
    if (focused_ != nullptr && (focused_ == &object || object.IsAncestorOf(*focused_))) focused_ = nullptr;
}

}  // namespace Platform
