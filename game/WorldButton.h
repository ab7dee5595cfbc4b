// The three looks of a button in the world: child 0 normal, 1 pressed, 2 disabled, following
// the state of the object's Button.
#pragma once
#include "platform/Component.h"

namespace LettrixGame {

class ButtonLooks : public Platform::Component {
public:
    void Update() override;
};

}  // namespace LettrixGame
