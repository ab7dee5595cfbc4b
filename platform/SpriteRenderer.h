// Draws a sprite (or, without one, a solid rectangle) at its object's place in the world.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <optional>

namespace Platform {

class SpriteRenderer : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteRenderer>(*this); }
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}
    std::optional<Sprite> sprite;
    Color color;                // tint and alpha, multiplied with the picture
    Vector2 size;               // world units; zero means the sprite's own size
    Vector2 pivot{0.5f, 0.5f};  // for a solid rectangle (a sprite brings its own)
    int sortingOrder = 0;       // among sprites at the same depth, higher draws later
    bool flipX = false;

    // The rectangle it covers in its object's local units.
    Rect LocalRect() const;
};

inline Rect SpriteRenderer::LocalRect() const {
    Vector2 drawn = size;
    Vector2 origin = pivot;
    if (sprite && sprite->texture) {
        if (drawn.x <= 0 || drawn.y <= 0) drawn = sprite->WorldSize();
        origin = sprite->pivot;
    }
    return {-origin.x * drawn.x, -origin.y * drawn.y, drawn.x, drawn.y};
}

}  // namespace Platform
