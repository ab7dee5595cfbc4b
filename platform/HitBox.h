// Makes a world object a target of the pointer's hit test: a rectangle in its local units.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

namespace Platform {

class HitBox : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HitBox>(*this); }
    HitBox() = default;
    explicit HitBox(Vector2 s, Vector2 o = {}) : size(s), offset(o) {}
    Vector2 size{1, 1};
    Vector2 offset;  // centre of the box from the object's origin

    Rect LocalRect() const { return {offset.x - size.x / 2, offset.y - size.y / 2, size.x, size.y}; }
};

}  // namespace Platform
