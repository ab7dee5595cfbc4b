// One pointer (mouse or touch), the Back key, typed text and the wheel, as seen in this frame.
#pragma once
#include "platform/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

class GameObject;

// BackTab is Shift+Tab.
enum class Key { Back, Backspace, Enter, Left, Right, Up, Down, Tab, BackTab, Space };

// One typing event of the frame: a piece of text (one text-input event), or one key.
struct Keystroke {
    std::u16string text;  // empty for a key
    std::optional<Key> key;
};

class Input {
public:
    // Events arrive between frames (from SDL or a test harness) and count in the next frame.
    void PointerDown(Vector2 screenPosition);
    void PointerMove(Vector2 screenPosition);
    void PointerUp(Vector2 screenPosition);
    void Wheel(float steps);  // positive: away from the user (scroll up)
    void KeyDown(Key key);
    void Text(std::u16string typed);
    void FileDropped(std::string path);  // a file let go over the window (UTF-8 path)

    bool IsPointerPressed() const { return isPressedThisFrame_; }  // went down this frame
    bool IsPointerHeld() const { return isHeld_; }
    bool IsPointerReleased() const { return isReleasedThisFrame_; }  // went up this frame
    Vector2 PointerScreen() const { return position_; }              // window pixels, y down
    Vector2 PointerWorld() const { return worldPosition_; }          // world units of the main camera
    Vector2 PointerDelta() const { return position_ - previousPosition_; }
    float WheelSteps() const { return wheelSteps_; }
    bool IsBackPressed() const { return IsKeyPressed(Key::Back); }
    bool IsKeyPressed(Key key) const;
    const std::u16string& TypedText() const { return typed_; }
    // Files dropped onto the window this frame, in the order they came.
    const std::vector<std::string>& DroppedFiles() const { return dropped_; }
    // This frame's text and keys in the order they came, however many came between two frames:
    // a text field replays them so that "а", Backspace, "б" leaves "б".
    const std::vector<Keystroke>& Keystrokes() const { return strokes_; }
    // Takes keys out of this frame once something has acted on them (the keyboard focus).
    template <typename Predicate>
    void DropKeys(Predicate isDropped) {
        std::erase_if(keys_, isDropped);
        std::erase_if(strokes_, [&](const Keystroke& stroke) { return stroke.key && isDropped(*stroke.key); });
    }
    // The top object under the pointer now, and the one it was over when it went down.
    GameObject* PointerTarget() const { return target_; }
    GameObject* PressTarget() const { return pressTarget_; }
    // A control that took the pointer over (a scroll view being dragged); others then ignore
    // the release. Cleared when the pointer is up again.
    void CapturePointer(const void* captor) { captor_ = captor; }
    const void* PointerCaptor() const { return captor_; }
    bool IsCapturedByOther(const void* self) const { return captor_ != nullptr && captor_ != self; }
    // The focused text field holds the text focus; while someone does, the window turns on
    // SDL's text events. Releasing is a no-op for anyone but the holder, so the order in which
    // one field loses and another gains the focus does not matter.
    void TakeTextFocus(const void* holder) { textFocus_ = holder; }
    void ReleaseTextFocus(const void* holder) {
        if (textFocus_ == holder) textFocus_ = nullptr;
    }
    bool WantsTextInput() const { return textFocus_ != nullptr; }
    // A screen that reads letters typed on a hardware keyboard (the game's board) wants the
    // text events as well, apart from any field's focus.
    void WantTypedLetters(bool wants) { wantsTypedLetters_ = wants; }
    bool WantsTypedLetters() const { return wantsTypedLetters_; }
    Vector2 PressPosition() const { return pressPosition_; }  // screen pixels where the pointer went down

private:
    friend class World;
    struct PointerEvent {
        enum class Kind { Down, Move, Up } kind;
        Vector2 position;
    };
    void BeginFrame();
    void Forget(const GameObject& object);

    std::vector<PointerEvent> pendingPointer_;
    std::vector<Key> pendingKeys_, keys_;
    std::u16string pendingText_, typed_;
    std::vector<std::string> pendingDropped_, dropped_;
    std::vector<Keystroke> pendingStrokes_, strokes_;
    float pendingWheel_ = 0, wheelSteps_ = 0;
    bool isHeld_ = false, isPressedThisFrame_ = false, isReleasedThisFrame_ = false;
    Vector2 position_, previousPosition_, worldPosition_;
    GameObject* target_ = nullptr;
    GameObject* pressTarget_ = nullptr;
    const void* captor_ = nullptr;
    Vector2 pressPosition_;
    const void* textFocus_ = nullptr;
    bool wantsTypedLetters_ = false;
};

}  // namespace Platform
