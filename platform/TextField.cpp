// Typed text arrives as UTF-16 from the input step; control characters are dropped, and the
// limit is applied before the text changes so a paste cannot overrun it.
#include "platform/TextField.h"

#include "platform/GameObject.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <cmath>

namespace Platform {
namespace {

// Keeps one line of text and mirrors it into a label. Each frame, Update settles focus from the
// pointer, replays the keystrokes on a working copy, stores the result once and then tells the
// listeners. Every change of text or focus ends in Show, which alone writes the label and does
// nothing until Awake has found one.
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void RemoveLastCharacter(std::u16string& text) {
    if (text.empty()) return;
    // A character stored as a surrogate pair goes as a whole: "a" plus a pair shrinks from 3 units
    // to 1, leaving no stray half.
    const bool isPair = text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
    text.resize(text.size() - (isPair ? 2 : 1));
}

}  // namespace

void TextField::SetText(std::u16string text) {
    if (characterLimit > 0 && text.size() > characterLimit) text.resize(characterLimit);
    // Compared after the cut, so a change listener that sets the same text again does not start
    // another round.
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void TextField::Focus() {
    if (isFocused_) return;
    isFocused_ = true;
    if (World* world = GetWorldOrNull()) {
        focusedAtSeconds_ = world->Time().realSeconds;
        world->GetInput().TakeTextFocus(this);
    }
    Show();
}

void TextField::Blur() {
    if (!isFocused_) return;
    isFocused_ = false;
    if (World* world = GetWorldOrNull()) world->GetInput().ReleaseTextFocus(this);
    Show();
}

void TextField::Awake() {
    GameObject* child = Owner().FindChild("Text");
    // The owner's own label is used only when there is no child "Text", not when that child lacks
    // a label.
    label_ = child != nullptr ? child->GetComponent<TextLabel>() : Owner().GetComponent<TextLabel>();
    Show();
}

void TextField::OnDisable() {
    Blur();
}

bool TextField::IsOnField(const GameObject* target) const {
    return target != nullptr && (target == &Owner() || Owner().IsAncestorOf(*target));
}

void TextField::Update() {
    const Input& input = GetWorld().GetInput();
    if (input.IsPointerPressed()) {
        // Done before the keystrokes are read, so typing in the same frame as the tap already
        // lands here.
        if (IsOnField(input.PointerTarget())) Focus();
        else Blur();
    }
    if (!isFocused_) return;
    // Every keystroke of the frame in its order: two keys within one frame are two edits.
    std::u16string edited = text_;
    bool isSubmitted = false;
    for (const Keystroke& stroke : input.Keystrokes()) {
        for (const char16_t c : stroke.text)
            if (c >= 0x20 && c != 0x7F && (characterLimit == 0 || edited.size() < characterLimit)) edited.push_back(c);
        if (stroke.key == Key::Backspace) RemoveLastCharacter(edited);
        if (stroke.key == Key::Enter) {
            isSubmitted = true;  // what comes after Enter is not this field's any more
            break;
        }
    }
    // Only the net result counts: a letter typed and erased within one frame tells nobody.
    if (edited != text_) {
        text_ = std::move(edited);
        Changed();
    }
    if (isSubmitted) {
        const auto listeners = submitListeners_;
        const std::u16string submitted = text_;
        // Blurred before the listeners run, so one of them may focus the field again and have it
        // last.
        Blur();
        for (const auto& listener : listeners) listener(submitted);
        return;
    }
    Show();  // the caret blinks
}

void TextField::Changed() {
    Show();
    // A copy, so a listener may register another while the loop runs.
    const auto listeners = changeListeners_;
    for (const auto& listener : listeners) listener(text_);
}

void TextField::Show() {
    if (label_ == nullptr) return;
    std::u16string shown = isPassword ? std::u16string(text_.size(), u'•') : text_;
    if (shown.empty() && !isFocused_) {
        label_->text = placeholder;
        label_->color = placeholderColor;
        return;
    }
    label_->color = textColor;
    if (isFocused_) {
        const World* world = GetWorldOrNull();
        const double shownFor = world != nullptr ? world->Time().realSeconds - focusedAtSeconds_ : 0;
        // On for the first half of each second since focus: 2.3 s leaves 0.3, on; 2.7 s leaves
        // 0.7, off.
        const bool isCaretOn = std::fmod(shownFor, 1.0) < 0.5;
        shown += isCaretOn ? u"|" : u" ";
    }
    label_->text = std::move(shown);
}

}  // namespace Platform
