// The offset is applied through the content's local position, so a layout on the content and
// the scroll never fight over the same field.
#include "platform/ScrollView.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/SceneView.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// Turns pointer drags and wheel steps into a clamped offset and shows it by moving the content.
// Awake chooses the content and pins it to the viewport's top-left, the resting place that the
// signs in Place assume. Update reads the input and hands each new offset to SetOffset, which
// clamps it to Limit and then calls Place. Limit measures both rectangles afresh, so a content
// that changes size affects the range at the next SetOffset.
void ScrollView::Awake() {
    content_ = Owner().FindChild("Content");
    if (content_ == nullptr && Owner().ChildCount() > 0) content_ = Owner().Child(0);
    if (UiRect* viewport = Owner().GetComponent<UiRect>()) viewport->clipsChildren = true;
    if (content_ != nullptr) {
        UiRect* rect = content_->GetComponent<UiRect>();
        if (rect == nullptr) rect = &content_->AddComponent<UiRect>();
        rect->anchorMin = {0, 1};
        rect->anchorMax = {isHorizontal ? 0.0f : 1.0f, 1};
        rect->pivot = {0, 1};
        if (!isHorizontal) rect->sizeDelta.x = 0;  // as wide as the view
    }
    Place();
}

bool ScrollView::IsOnView(const GameObject* target) const {
    return target != nullptr && (target == &Owner() || Owner().IsAncestorOf(*target));
}

// An axis that does not scroll, or whose content fits, gets 0. Content 900 high in a view 600 high
// gives 300.
Vector2 ScrollView::Limit() const {
    if (content_ == nullptr) return {};
    const Vector2 screen = GetWorld().ScreenSize();
    const auto view = PlaceOnCanvas(Owner(), screen);
    const auto content = PlaceOnCanvas(*content_, screen);
    if (!view || !content) return {};
    return {isHorizontal ? std::max(content->local.width - view->local.width, 0.0f) : 0.0f,
            isVertical ? std::max(content->local.height - view->local.height, 0.0f) : 0.0f};
}

void ScrollView::SetOffset(Vector2 offset) {
    const Vector2 limit = Limit();
    offset_ = {std::clamp(offset.x, 0.0f, limit.x), std::clamp(offset.y, 0.0f, limit.y)};
    Place();
}

float ScrollView::NormalizedPosition() const {
    const Vector2 limit = Limit();
    // With both axes on, the vertical one is reported. The test for a zero limit avoids dividing
    // by zero.
    if (isVertical) return limit.y > 0 ? offset_.y / limit.y : 0.0f;
    return limit.x > 0 ? offset_.x / limit.x : 0.0f;
}

void ScrollView::Place() {
    if (content_ == nullptr) return;
    // Scrolling down moves the content up (y grows upwards); scrolling right moves it left.
    content_->transform.localPosition.x = -offset_.x;
    content_->transform.localPosition.y = offset_.y;
}

void ScrollView::Update() {
    Input& input = GetWorld().GetInput();
    const auto view = PlaceOnCanvas(Owner(), GetWorld().ScreenSize());
    const float scale = view ? view->canvasScale : 1.0f;
    if (input.IsPointerPressed() && IsOnView(input.PointerTarget())) {
        isTracking_ = true;
        isDragging_ = false;
        offsetAtPress_ = offset_;
    }
    if (isTracking_ && input.IsPointerHeld()) {
        const Vector2 moved = input.PointerScreen() - input.PressPosition();
        // Only movement along a scrolling axis counts, so a sideways swipe in a vertical list
        // never becomes a drag.
        if (!isDragging_ &&
            std::hypot(isHorizontal ? moved.x : 0.0f, isVertical ? moved.y : 0.0f) >= dragThresholdPixels) {
            isDragging_ = true;
            input.CapturePointer(this);
        }
        // Measured from the press rather than added up frame by frame, so clamping at an end loses
        // nothing. Pixels become canvas units: moved.y of -40 at scale 2 adds 20 to the offset.
        if (isDragging_) SetOffset({offsetAtPress_.x - moved.x / scale, offsetAtPress_.y - moved.y / scale});
    }
    if (!input.IsPointerHeld()) isTracking_ = isDragging_ = false;
    if (input.WheelSteps() != 0 && IsOnView(input.PointerTarget())) {
        const float units = -input.WheelSteps() * wheelUnits;
        SetOffset(isVertical ? Vector2{offset_.x, offset_.y + units} : Vector2{offset_.x + units, offset_.y});
    }
}

}  // namespace Platform
