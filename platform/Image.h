// An interface picture filling its UiRect: a sprite stretched to it, or a solid colour.
// It is also what the pointer's hit test finds on a canvas.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <optional>

namespace Platform {

class Image : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
    Image() = default;
    explicit Image(Color c) : color(c) {}
    Image(Sprite s, Color c = {}) : sprite(std::move(s)), color(c) {}
    std::optional<Sprite> sprite;
    Color color;
    bool preservesAspect = false;  // fit the sprite inside the rectangle without stretching
    // Stretch only the middle of the sprite, keeping its border (corners, edges) at their size:
    // one rounded picture serves buttons of every size.
    bool isSliced = false;
    bool isRaycastTarget = true;  // found by the hit test
};

}  // namespace Platform
