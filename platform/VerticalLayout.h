// Stacks the active children of its object from the top, each at its own height, with padding
// and spacing; optionally stretches them to the width and grows the object to fit them (the
// content of a scroll view).
#pragma once
#include "platform/Component.h"

namespace Platform {

class VerticalLayout : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayout>(*this); }
    float spacing = 10;
    float paddingTop = 0, paddingBottom = 0, paddingLeft = 0, paddingRight = 0;
    bool stretchesWidth = true;
    bool fitsHeight = false;  // sets this object's UiRect height to the stacked children

    // Places the children now; it also runs each frame in the animation step, after the
    // frame's Updates and tasks have added or hidden rows.
    void Arrange();
    void Awake() override { Arrange(); }
    void Animate(double) override { Arrange(); }
};

}  // namespace Platform
