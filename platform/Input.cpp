// Several events between two frames fold into one frame's state: a tap inside one frame is
// both pressed and released in it. Text and keys are also kept one by one, in their order.
#include "platform/Input.h"

#include "platform/GameObject.h"

#include <algorithm>

namespace Platform {

// Events are only queued here; what the getters report changes in BeginFrame.
void Input::PointerDown(Vector2 screenPosition) {
    pendingPointer_.push_back({PointerEvent::Kind::Down, screenPosition});
}
void Input::PointerMove(Vector2 screenPosition) {
    pendingPointer_.push_back({PointerEvent::Kind::Move, screenPosition});
}
void Input::PointerUp(Vector2 screenPosition) {
    pendingPointer_.push_back({PointerEvent::Kind::Up, screenPosition});
}
void Input::Wheel(float steps) {
    pendingWheel_ += steps;
}
void Input::FileDropped(std::string path) {
    pendingDropped_.push_back(std::move(path));
}
// Stored twice: pendingKeys_ answers IsKeyPressed, pendingStrokes_ keeps the key's place among the
// typed text.
void Input::KeyDown(Key key) {
    pendingKeys_.push_back(key);
    pendingStrokes_.push_back({u"", key});
}
void Input::Text(std::u16string typed) {
    if (typed.empty()) return;
    pendingText_ += typed;
    pendingStrokes_.push_back({std::move(typed), std::nullopt});
}

bool Input::IsKeyPressed(Key key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

// Replays the queued pointer events in order, then replaces the last frame's keys, text, wheel and
// files with the pending ones.
void Input::BeginFrame() {
    previousPosition_ = position_;
    // Runs before the events, so the captor outlives the frame of the release and other controls
    // can still see that the release is not theirs.
    if (!isHeld_) captor_ = nullptr;
    isPressedThisFrame_ = isReleasedThisFrame_ = false;
    for (const PointerEvent& event : pendingPointer_) {
        position_ = event.position;
        // A Down while held or an Up while not held only moves the position. Down, Up, Down in one
        // frame leaves pressed, released and held all true, with pressPosition_ from the second
        // Down.
        if (event.kind == PointerEvent::Kind::Down && !isHeld_) {
            isHeld_ = isPressedThisFrame_ = true;
            pressPosition_ = event.position;
            captor_ = nullptr;
        } else if (event.kind == PointerEvent::Kind::Up && isHeld_) {
            isHeld_ = false;
            isReleasedThisFrame_ = true;
        }
    }
    pendingPointer_.clear();
    keys_ = std::exchange(pendingKeys_, {});
    typed_ = std::exchange(pendingText_, {});
    strokes_ = std::exchange(pendingStrokes_, {});
    wheelSteps_ = std::exchange(pendingWheel_, 0.0f);
    dropped_ = std::exchange(pendingDropped_, {});
}

// Clears both targets if they are the object or lie beneath it, so neither outlives its object.
void Input::Forget(const GameObject& object) {
    if (target_ != nullptr && (target_ == &object || object.IsAncestorOf(*target_))) target_ = nullptr;
    if (pressTarget_ != nullptr && (pressTarget_ == &object || object.IsAncestorOf(*pressTarget_)))
        pressTarget_ = nullptr;
}

}  // namespace Platform
