// Children keep their own heights (UiRect sizeDelta.y); the layout owns their anchors and y.
#include "platform/VerticalLayout.h"

#include "platform/Canvas.h"
#include "platform/GameObject.h"

namespace Platform {

void VerticalLayout::Arrange() {
    float cursor = paddingTop;
    bool isFirst = true;
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        GameObject& child = *Owner().Child(i);
        if (!child.ActiveSelf()) continue;
        UiRect* rect = child.GetComponent<UiRect>();
        if (rect == nullptr) continue;
        if (!isFirst) cursor += spacing;
        isFirst = false;
        rect->anchorMin.y = rect->anchorMax.y = 1;
        rect->pivot.y = 1;
        if (stretchesWidth) {
            rect->anchorMin.x = 0;
            rect->anchorMax.x = 1;
            rect->pivot.x = 0.5f;
            rect->sizeDelta.x = -(paddingLeft + paddingRight);
            child.transform.localPosition.x = (paddingLeft - paddingRight) / 2;
        }
        child.transform.localPosition.y = -cursor;
        cursor += rect->sizeDelta.y;
    }
    cursor += paddingBottom;
    // A fitted object is anchored at one height (a scroll view's content), so its height is its sizeDelta.
    if (fitsHeight)
        if (UiRect* own = Owner().GetComponent<UiRect>()) own->sizeDelta.y = cursor;
}

}  // namespace Platform
