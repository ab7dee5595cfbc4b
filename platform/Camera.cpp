// The view's y axis points down, the world's up, hence the negative vertical scale.
#include "platform/Camera.h"

#include "platform/GameObject.h"

#include <algorithm>

namespace Platform {

float Camera::EffectiveHalfHeight(Vector2 viewPixels) const {
    if (minHalfWidth <= 0 || viewPixels.x <= 0) return halfHeight;
    const float aspect = viewPixels.x / viewPixels.y;
    return std::max(halfHeight, minHalfWidth / aspect);
}

Affine Camera::WorldToView(Vector2 viewPixels) const {
    const float pixelsPerUnit = viewPixels.y / (2.0f * EffectiveHalfHeight(viewPixels));
    const Vector3 centre = Owner().WorldPosition();
    return {pixelsPerUnit,
            0,
            0,
            -pixelsPerUnit,
            viewPixels.x / 2 - centre.x * pixelsPerUnit,
            viewPixels.y / 2 + centre.y * pixelsPerUnit};
}

}  // namespace Platform
