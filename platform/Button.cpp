// The look follows the state every frame, so a disabled button cannot keep a pressed colour.
#include "platform/Button.h"

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/World.h"

namespace Platform {

// Turns the frame's pointer input into clicks and keeps the Image in step with the button's state.
// Update arms isPressed_ on a press over the button and, on release, decides whether it was a
// click and runs the listeners through Click. State changes end in ShowLook, which picks the
// colour and sprite.
void Button::SetInteractable(bool isInteractable) {
    isInteractable_ = isInteractable;
    if (!isInteractable_) isPressed_ = false;
    ShowLook();
}

void Button::Click() {
    if (!isInteractable_) return;
    const auto listeners = listeners_;  // a listener may replace the listeners
    for (const auto& listener : listeners) listener();
}

void Button::Awake() {
    ShowLook();
}

void Button::OnDisable() {
    isPressed_ = false;
    ShowLook();
}

bool Button::IsOnButton(const GameObject* target) const {
    // The nearest button above the hit object takes the pointer, so nested buttons stay apart.
    for (const GameObject* object = target; object != nullptr; object = object->Parent()) {
        // A button switched off with SetEnabled is passed over and the search goes on to its
        // ancestors; one that is merely not interactable still takes the pointer.
        if (const Button* button = object->GetComponent<Button>(); button != nullptr && button->IsEnabled())
            return button == this;
    }
    return false;
}

void Button::Update() {
    const Input& input = GetWorld().GetInput();
    if (!isInteractable_) {
        isPressed_ = false;
    } else if (input.IsPointerPressed() && IsOnButton(input.PointerTarget())) {
        isPressed_ = true;
    }
    if (isPressed_ && input.IsPointerReleased()) {
        isPressed_ = false;
        const bool isClick = IsOnButton(input.PointerTarget()) && !input.IsCapturedByOther(this);
        ShowLook();
        // Listeners run last, with the look already updated and no member touched after them,
        // since a listener may change or remove this button.
        if (isClick) Click();
        return;
    }
    if (isPressed_ && (!input.IsPointerHeld() || input.IsCapturedByOther(this))) isPressed_ = false;
    ShowLook();
}

void Button::ShowLook() {
    Image* image = Owner().GetComponent<Image>();
    if (image == nullptr) return;
    // A held press that slides off shows the normal look but stays armed, so sliding back shows it
    // pressed again.
    const bool showsPressed =
        isPressed_ && IsOnButton(GetWorldOrNull() ? GetWorld().GetInput().PointerTarget() : nullptr);
    if (!isInteractable_) {
        image->color = disabledColor;
        if (disabledSprite) image->sprite = disabledSprite;
    } else if (showsPressed) {
        image->color = pressedColor;
        if (pressedSprite) image->sprite = pressedSprite;
    } else {
        image->color = normalColor;
        if (normalSprite) image->sprite = normalSprite;
    }
}

}  // namespace Platform
