// The screen-space canvas for interface controls. A root object with a Canvas lays its
// subtree out in canvas units (y up, origin at the screen's bottom-left) that scale with the
// window: the reference size always fits on screen, and the canvas grows along the longer side.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

namespace Platform {

class Canvas : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Canvas>(*this); }
    Vector2 referenceSize{540, 960};
    int sortOrder = 0;  // canvases draw in rising order, all over the world

    // Screen pixels per canvas unit.
    float ScaleFor(Vector2 screenPixels) const;
    // The canvas's own rectangle in canvas units.
    Vector2 SizeFor(Vector2 screenPixels) const { return screenPixels * (1.0f / ScaleFor(screenPixels)); }
};

// An interface rectangle: anchored to fractions of the parent's rectangle (0,0 bottom-left,
// 1,1 top-right), grown by `sizeDelta`, with its pivot moved by the object's local position.
// An object under a canvas without a UiRect fills its parent.
class UiRect : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<UiRect>(*this); }
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    bool clipsChildren = false;  // descendants are cut to this rectangle (scroll views)

    // A fixed-size rectangle at one anchor point of the parent.
    static void Anchored(UiRect& rect, Vector2 anchor, Vector2 size, Vector2 pivot);
    // Stretched between the parent's edges with the given margins (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // Given the parent's rectangle in its local units: where this object's pivot lies, and the
    // rectangle in this object's own units (relative to its pivot).
    Vector2 PivotIn(const Rect& parent) const;
    Rect LocalRectIn(const Rect& parent) const;
};

}  // namespace Platform
