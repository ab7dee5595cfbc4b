// Keyboard use of the controls: Tab moves a focus over the buttons, text fields and FocusTargets
// of the active window (the topmost one marked ClosedByBack, else the whole screen) that a tap
// could reach, in reading order, Shift+Tab backwards; Enter or Space presses the focused button. The renderer draws a mark around it. A
// pointer press ends the focus, so a player with a mouse never sees the mark.
#pragma once
#include <vector>

namespace Platform {

class GameObject;
class Input;
class World;

class KeyboardFocus {
public:
    // Runs at the start of the frame's updates: the keys it acts on are taken out of the frame's
    // input, so that the screen does not act on them too (the game's Enter for OK).
    void Step(World& world, Input& input);
    // The focused control; null when none has the focus.
    GameObject* Focused() const { return focused_; }
    // An object about to go: the focus never points at a destroyed control.
    void Forget(const GameObject& object);

private:
    GameObject* focused_ = nullptr;
};

// The controls Tab reaches now, in reading order: rows from the top, each from the left.
std::vector<GameObject*> FocusOrder(const World& world);

}  // namespace Platform
