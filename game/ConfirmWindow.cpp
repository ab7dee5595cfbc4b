// The step is taken out of the window before it runs, so a step that loads another screen or
// asks again finds the window already closed.
#include "game/ConfirmWindow.h"

#include "platform/GameObject.h"

namespace LettrixGame {

void ConfirmWindow::Ask(std::u16string question, std::u16string consequence, std::function<void()> onYes) {
    if (title != nullptr) title->text = std::move(question);
    if (text != nullptr) text->text = std::move(consequence);
    onYes_ = std::move(onYes);
    Owner().SetActive(true);
}

void ConfirmWindow::Answer(bool isYes) {
    std::function<void()> step = std::exchange(onYes_, nullptr);
    Owner().SetActive(false);
    if (isYes && step) step();
}

bool ConfirmWindow::IsOpen() const {
    return Owner().ActiveSelf();
}

}  // namespace LettrixGame
