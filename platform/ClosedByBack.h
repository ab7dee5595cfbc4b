// Marks a window (a panel, an overlay, a list that slides out) that the Back key closes. While
// such windows show, the Back key closes only the topmost of them, the one drawn over the
// others, and the screen's own Back handling waits for a press with none showing.
#pragma once
#include "platform/Component.h"

#include <functional>

namespace Platform {

class ClosedByBack : public Component {
public:
    // What closing does; unset, the window is hidden. Usually the window's own close button.
    std::function<void()> close;

    // A closing that clicks `button` (its Button component's listeners), so the Back key does
    // exactly what the window's close button does. The button lies in the window: it goes with it.
    static std::function<void()> Clicking(GameObject& button);

    void Close();
};

// The topmost showing window marked ClosedByBack: the nearest the camera (the smallest world z,
// as the drawing orders them), on a tie the one drawn later. Null when none shows.
ClosedByBack* TopmostClosedByBack(const World& world);

}  // namespace Platform
