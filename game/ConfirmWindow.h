// A question over the game screen before a step that cannot be taken back (surrender, a new
// game, leaving a running game): "Да" does it, "Нет" only closes the window.
#pragma once
#include "platform/Component.h"
#include "platform/TextLabel.h"

#include <functional>
#include <string>

namespace LettrixGame {

class ConfirmWindow : public Platform::Component {
public:
    Platform::TextLabel* title = nullptr;
    Platform::TextLabel* text = nullptr;

    void Ask(std::u16string question, std::u16string consequence, std::function<void()> onYes);
    // "Да" runs the step, "Нет" drops it; either closes the window.
    void Answer(bool isYes);
    bool IsOpen() const;

private:
    std::function<void()> onYes_;
};

}  // namespace LettrixGame
