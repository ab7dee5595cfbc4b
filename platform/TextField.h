// A one-line text entry: focused by a tap, fed by SDL text input (Cyrillic included), edited
// with Backspace, submitted with Enter. It shows its text (or the placeholder) in the TextLabel
// of its child "Text", with a blinking caret while focused.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

class TextLabel;

class TextField : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<TextField>(*this);
        copy->isFocused_ = false;
        copy->label_ = nullptr;  // found again in the copy's own tree when it wakes
        return copy;
    }
    std::u16string placeholder;
    std::size_t characterLimit = 0;  // 0: no limit; counted in UTF-16 code units
    bool isPassword = false;         // shows a dot per character
    Color textColor = Color::Hex(0x2B2D42);
    Color placeholderColor = Color::Hex(0x8D8E9A);

    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text);
    bool IsFocused() const { return isFocused_; }
    void Focus();
    void Blur();

    void OnChange(std::function<void(const std::u16string&)> listener) {
        changeListeners_.push_back(std::move(listener));
    }
    void OnSubmit(std::function<void(const std::u16string&)> listener) {
        submitListeners_.push_back(std::move(listener));
    }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool IsOnField(const GameObject* target) const;
    void Changed();
    void Show();

    std::u16string text_;
    bool isFocused_ = false;
    double focusedAtSeconds_ = 0;
    TextLabel* label_ = nullptr;
    std::vector<std::function<void(const std::u16string&)>> changeListeners_, submitListeners_;
};

}  // namespace Platform
