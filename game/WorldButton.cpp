/*
 * Shows one of three child objects according to the Button on the same object, polling its state
 * on every update so that no change has to be reported.
 */
#include "game/WorldButton.h"

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace LettrixGame {

void ButtonLooks::Update() {
    const auto* button = Owner().GetComponent<Platform::Button>();
    if (button == nullptr) return;
    const bool isOver = GetWorld().GetInput().PointerTarget() == &Owner();
    // Disabled comes before pressed, and a press whose pointer has slid off the object shows the
    // normal look until it returns.
    const int look = !button->IsInteractable() ? 2 : (button->IsPressed() && isOver ? 1 : 0);
    for (std::size_t k = 0; k < 3; ++k)
        if (Platform::GameObject* child = Owner().Child(k)) child->SetActive(static_cast<int>(k) == look);
}

}  // namespace LettrixGame
