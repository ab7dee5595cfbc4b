// An orthographic camera: it looks at the world around its object's position and shows
// `halfHeight` world units above and below the centre. With a target it draws off-screen.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>

namespace Platform {

inline constexpr Color paperColor = Color::Hex(0xF4EBDD);

class Camera : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Camera>(*this); }
    float halfHeight = 5.0f;    // world units from the centre to the top edge
    float minHalfWidth = 0.0f;  // when set, a narrow view grows taller so this much width stays visible
    Color backgroundColor = paperColor;
    bool clearsBackground = true;
    std::shared_ptr<Texture> target;  // null: the screen; otherwise a render target
    std::uint32_t cullingMask = ~0u;  // bit n draws objects of layer n
    int depth = 0;                    // screen cameras draw in rising depth

    // The half-height actually shown in a view of that many pixels.
    float EffectiveHalfHeight(Vector2 viewPixels) const;
    // World units to view pixels (y down) and back.
    Affine WorldToView(Vector2 viewPixels) const;
    Vector2 ScreenToWorld(Vector2 screenPixels, Vector2 viewPixels) const {
        return WorldToView(viewPixels).Inverse().Apply(screenPixels);
    }
    Vector2 WorldToScreen(Vector2 world, Vector2 viewPixels) const { return WorldToView(viewPixels).Apply(world); }
};

}  // namespace Platform
