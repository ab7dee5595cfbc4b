// Rectangle arithmetic of the canvas; the local position adds to the anchored pivot so that
// animation tracks move interface objects the same way as world objects.
#include "platform/Canvas.h"

#include "platform/GameObject.h"

#include <algorithm>

namespace Platform {

float Canvas::ScaleFor(Vector2 screenPixels) const {
    if (referenceSize.x <= 0 || referenceSize.y <= 0) return 1.0f;
    return std::min(screenPixels.x / referenceSize.x, screenPixels.y / referenceSize.y);
}

void UiRect::Anchored(UiRect& rect, Vector2 anchor, Vector2 size, Vector2 pivot) {
    rect.anchorMin = rect.anchorMax = anchor;
    rect.sizeDelta = size;
    rect.pivot = pivot;
}

void UiRect::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    Owner().transform.localPosition.x = (left - right) / 2;
    Owner().transform.localPosition.y = (bottom - top) / 2;
}

Vector2 UiRect::PivotIn(const Rect& parent) const {
    const Vector2 low{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vector2 high{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    const Vector3 offset = Owner().transform.localPosition;
    // The pivot's resting place is at its own fraction of the anchor span.
    return {low.x + pivot.x * (high.x - low.x) + offset.x, low.y + pivot.y * (high.y - low.y) + offset.y};
}

Rect UiRect::LocalRectIn(const Rect& parent) const {
    const float width = (anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x;
    const float height = (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y;
    return {-pivot.x * width, -pivot.y * height, width, height};
}

}  // namespace Platform
