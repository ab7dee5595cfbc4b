// A vertical (or horizontal) scroll view: its object is the viewport (a UiRect that clips, with
// an Image to catch the pointer), its child "Content" the scrolled rectangle, anchored to the
// viewport's top-left. Dragging or the wheel moves the content within its bounds; a drag takes
// the pointer over, so the buttons inside do not click.
#pragma once
#include "platform/Component.h"
#include "platform/Geometry.h"

namespace Platform {

class ScrollView : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<ScrollView>(*this);
        copy->content_ = nullptr;  // found again in the copy's own tree when it wakes
        copy->isTracking_ = copy->isDragging_ = false;
        return copy;
    }
    bool isVertical = true;
    bool isHorizontal = false;
    float wheelUnits = 60;          // canvas units per wheel step
    float dragThresholdPixels = 8;  // movement that turns a press into a drag

    // How far the content is moved from its resting place, in canvas units (0 = top / left).
    Vector2 Offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // 0 at the top, 1 at the bottom.
    float NormalizedPosition() const;
    bool IsDragging() const { return isDragging_; }

    void Awake() override;
    void Update() override;

private:
    bool IsOnView(const GameObject* target) const;
    Vector2 Limit() const;  // the largest offset the content allows
    void Place();

    GameObject* content_ = nullptr;
    Vector2 offset_;
    Vector2 offsetAtPress_;
    bool isTracking_ = false;
    bool isDragging_ = false;
};

}  // namespace Platform
