// A control that answers taps by a script of its own rather than by a Button (the game screen's
// row of controls): the keyboard focus reaches it like a button, and Enter or Space calls
// `press`, which should do what a tap does.
#pragma once
#include "platform/Component.h"

#include <functional>
#include <memory>

namespace Platform {

class FocusTarget : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<FocusTarget>(*this); }
    std::function<void()> press;
};

}  // namespace Platform
