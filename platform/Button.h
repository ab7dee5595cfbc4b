// A push button: its Image shows the normal, pressed and disabled looks; a click is a press
// and a release both on the button (and not taken over by a scroll view's drag in between).
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <functional>
#include <optional>
#include <vector>

namespace Platform {

class Image;

inline constexpr Color buttonColor = Color::Hex(0x2A9D8F);
inline constexpr Color buttonPressedColor = Color::Hex(0x21867A);
inline constexpr Color buttonDisabledColor = Color::Hex(0xB8B8B8);

class Button : public Component {
public:
    // The copy keeps the looks and the listeners, not a press in progress.
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Button>(*this);
        copy->isPressed_ = false;
        return copy;
    }
    Color normalColor = buttonColor;
    Color pressedColor = buttonPressedColor;
    Color disabledColor = buttonDisabledColor;
    // Optional pictures per look; without them only the colour changes.
    std::optional<Sprite> normalSprite, pressedSprite, disabledSprite;

    bool IsInteractable() const { return isInteractable_; }
    void SetInteractable(bool isInteractable);
    bool IsPressed() const { return isPressed_; }

    // Listeners run in the order added, in the Update of the release frame.
    void OnClick(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // What a click does, callable from code as well (a key shortcut, a test).
    void Click();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool IsOnButton(const GameObject* target) const;
    void ShowLook();

    bool isInteractable_ = true;
    bool isPressed_ = false;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace Platform
