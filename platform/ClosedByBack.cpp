// The depth is the one the drawing sorts by: the sum of the local z down from the root.
#include "platform/ClosedByBack.h"

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace Platform {
namespace {

// Finds the window the Back key should close and closes it. TopmostClosedByBack walks the active
// roots and keeps the enabled, active window of least summed z; Close runs that window's close
// function, or hides its object when none is set.
float DepthOf(const GameObject& object) {
    float depth = 0;
    for (const GameObject* at = &object; at != nullptr; at = at->Parent()) depth += at->transform.localPosition.z;
    return depth;
}

}  // namespace

std::function<void()> ClosedByBack::Clicking(GameObject& button) {
    GameObject* target = &button;
    return [target] {
        // The Button is looked up at click time; without one on the object the call does nothing.
        if (auto* clicks = target->GetComponent<Button>()) clicks->Click();
    };
}

void ClosedByBack::Close() {
    if (close) close();
    else Owner().SetActive(false);
}

ClosedByBack* TopmostClosedByBack(const World& world) {
    ClosedByBack* topmost = nullptr;
    float topmostDepth = 0;
    for (GameObject* root : world.Roots()) {
        if (!root->ActiveSelf()) continue;
        root->ForEachInSubtree([&](GameObject& object) {
            auto* window = object.GetComponent<ClosedByBack>();
            if (window == nullptr || !window->IsEnabled() || !object.ActiveInHierarchy()) return;
            const float depth = DepthOf(object);
            // Equal depths replace the earlier find: with windows at 0, -2 and -2 in visiting
            // order, the third wins.
            if (topmost == nullptr || depth <= topmostDepth) {
                topmost = window;
                topmostDepth = depth;
            }
        });
    }
    return topmost;
}

}  // namespace Platform
