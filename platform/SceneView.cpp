// One walk over the active objects per view. Transforms are composed on the way down, so each
// object costs one matrix product whatever its depth.
#include "platform/SceneView.h"

#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/HitBox.h"
#include "platform/Image.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Platform {
namespace {

// Flattens the tree of active objects into lists of draw items placed in view pixels, and answers
// hit tests and rectangle queries with the same arithmetic. World objects are walked with composed
// matrices and then sorted by depth; canvas controls are walked with the parent's rectangle and
// clip handed down, and stay in tree order. UiFrame repeats the canvas walk's pivot, rectangle and
// matrix steps for a single object, so a change to one belongs in the other too. Items hold plain
// pointers to objects, components and sprites, so a list must not outlive a change to the world.
Affine Translation(Vector2 offset) {
    return {1, 0, 0, 1, offset.x, offset.y};
}

// The position is left out on purpose: the callers translate to a pivot that already accounts for
// it, and adding it here would move the object twice.
Affine RotationScale(const Transform& transform) {
    return Affine::FromParts({}, transform.localRotationDegrees, transform.localScale);
}

// All four corners are needed, because a rotation or the canvas's negative y scale can make any of
// them the leftmost or topmost. With scale 2 on a screen 600 high, the local rectangle {0, 0, 100,
// 50} has corners at y 600 and 500 and gives {0, 500, 200, 100}.
Rect BoundsInView(const Affine& toView, const Rect& local) {
    const Vector2 corners[] = {toView.Apply({local.x, local.y}), toView.Apply({local.x + local.width, local.y}),
                               toView.Apply({local.x, local.y + local.height}),
                               toView.Apply({local.x + local.width, local.y + local.height})};
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Vector2& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return {left, top, right - left, bottom - top};
}

// Rectangles that do not meet give a size of zero, not a negative one: x 0 to 10 against x 20 to
// 25 has left 20 and right 10, so the width is 0. A clip that became empty therefore stays empty
// when it is narrowed again.
Rect Intersect(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// A missing or disabled Fade counts as 1, which leaves the product of alphas down the tree
// unchanged.
float FadeOf(const GameObject& object) {
    const Fade* fade = object.GetComponent<Fade>();
    return fade != nullptr && fade->IsEnabled() ? fade->alpha : 1.0f;
}

template <typename Visit>
void ForEachActiveRoot(const World& world, Visit visit) {
    for (GameObject* root : world.Roots())
        if (root->ActiveSelf()) visit(*root);
}

class WorldCollector {
public:
    // The view matrix is computed once for the whole walk. The camera is kept by reference and
    // must outlive the collector.
    WorldCollector(const Camera& camera, Vector2 viewPixels)
        : camera_(camera), worldToView_(camera.WorldToView(viewPixels)) {}

    // An object with a Canvas ends the walk for its whole subtree, whether or not that canvas is
    // enabled, so controls do not also appear as world objects.
    void Walk(GameObject& object, const Affine& parentToWorld, float parentDepth, float parentAlpha) {
        if (!object.ActiveSelf() || object.GetComponent<Canvas>() != nullptr) return;
        const Affine toWorld = parentToWorld * object.LocalMatrix();
        // Depth is the plain sum of local z values; parents' scale and rotation do not affect it.
        // A child at z -1 under a parent at z 5 gets 4 and is drawn after its parent.
        const float depth = parentDepth + object.transform.localPosition.z;
        const float alpha = parentAlpha * FadeOf(object);
        // The mask hides only this object's own parts; its children are still walked and tested by
        // their own layers. A mask of 5 shows layers 0 and 2 but not 1. The "& 31" keeps the shift
        // within 0 to 31, so layer 33 is treated as layer 1.
        if ((camera_.cullingMask >> (object.layer & 31) & 1u) != 0)
            AddParts(object, worldToView_ * toWorld, depth, alpha);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), toWorld, depth, alpha);
    }

    std::vector<DrawItem> Finish() {
        // Depth outranks the sorting order: an item at depth 3 with order 9 is drawn before one at
        // depth 1 with order 0. Full ties keep tree order only because the sort is stable; the
        // sequence is not compared here.
        std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.depth != b.depth) return a.depth > b.depth;
            return a.order < b.order;
        });
        // Moves the list out, since returning a member would copy it. The collector is used up
        // afterwards.
        return std::move(items_);
    }

private:
    // Adds one item for each enabled component of a known kind, so an object with a sprite and a
    // hit box yields two items sharing one matrix and depth.
    void AddParts(GameObject& object, const Affine& toView, float depth, float alpha) {
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled()) continue;
            DrawItem item;
            item.object = &object;
            item.source = component.get();
            item.toView = toView;
            item.depth = depth;
            item.sequence = items_.size();
            if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(component.get())) {
                item.kind = sprite->sprite && sprite->sprite->texture ? DrawKind::Sprite : DrawKind::Solid;
                // Set exactly when the kind is Sprite, so code handling that kind can rely on a
                // sprite with a texture. It points at the component's sprite rather than copying
                // it.
                item.sprite = item.kind == DrawKind::Sprite ? &*sprite->sprite : nullptr;
                item.local = sprite->LocalRect();
                item.color = sprite->color;
                item.order = sprite->sortingOrder;
                item.flipX = sprite->flipX;
            } else if (const auto* label = dynamic_cast<const TextLabel*>(component.get())) {
                item.kind = DrawKind::Text;
                // The pivot is a fraction of the box and lands on the object's origin: pivot (0.5,
                // 0.5) with a 200 by 40 box gives {-100, -20, 200, 40}.
                item.local = {-label->pivot.x * label->boxSize.x, -label->pivot.y * label->boxSize.y, label->boxSize.x,
                              label->boxSize.y};
                item.color = label->color;
                item.order = label->sortingOrder;
            } else if (const auto* box = dynamic_cast<const HitBox*>(component.get())) {
                item.kind = DrawKind::HitOnly;
                item.local = box->LocalRect();
                // In the world only hit boxes take hits. They are sorted along with everything
                // else, so of two overlapping boxes the one later in drawing order wins, and a
                // sprite in front does not block them.
                item.isHitTarget = true;
            } else {
                continue;
            }
            // Fading comes after the branches because they assign the whole colour and would
            // overwrite it.
            item.color = item.color.WithAlpha(alpha);
            items_.push_back(item);
        }
    }

    const Camera& camera_;
    Affine worldToView_;
    std::vector<DrawItem> items_;
};

class CanvasCollector {
public:
    // Appends to the caller's list, so one collector can serve several canvases and the sequence
    // numbers run on across them.
    explicit CanvasCollector(std::vector<DrawItem>& items) : items_(items) {}

    // `parentRect` is in the parent's local units, while `clip` is in view pixels and null when
    // nothing clips. A canvas nested in another is treated here as an ordinary object.
    void Walk(GameObject& object, const Affine& parentToView, const Rect& parentRect, const Rect* clip,
              float parentAlpha) {
        if (!object.ActiveSelf()) return;
        const float alpha = parentAlpha * FadeOf(object);
        const UiRect* rect = object.GetComponent<UiRect>();
        // Without a UiRect the object takes its parent's size, centred on the parent's middle plus
        // its own position. In a parent of {0, 0, 400, 200}, position (10, 0) puts the pivot at
        // (210, 100) and the local rectangle at {-200, -100, 400, 200}.
        const Vector2 pivot = rect != nullptr
                                  ? rect->PivotIn(parentRect)
                                  : Vector2{parentRect.x + parentRect.width / 2, parentRect.y + parentRect.height / 2} +
                                        object.transform.localPosition.XY();
        const Rect local =
            rect != nullptr ? rect->LocalRectIn(parentRect)
                            : Rect{-parentRect.width / 2, -parentRect.height / 2, parentRect.width, parentRect.height};
        // The rightmost matrix acts first: the object turns and scales about its pivot, and is
        // then moved into the parent. In the other order it would swing around the parent's
        // origin.
        const Affine toView = parentToView * Translation(pivot) * RotationScale(object.transform);
        // The object's own parts use the clip it was given; a clip it sets itself applies to its
        // descendants only.
        AddParts(object, toView, local, clip, alpha);
        // Declared outside the branch because `clip` may point at it during the recursion below.
        Rect childClip;
        if (rect != nullptr && rect->clipsChildren) {
            // The clip is an upright rectangle, so a rotated container clips to its bounding box.
            // Intersecting with the outer clip means nesting can only narrow the area.
            childClip = BoundsInView(toView, local);
            if (clip != nullptr) childClip = Intersect(childClip, *clip);
            clip = &childClip;
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), toView, local, clip, alpha);
    }

private:
    void AddParts(GameObject& object, const Affine& toView, const Rect& local, const Rect* clip, float alpha) {
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled()) continue;
            DrawItem item;
            item.object = &object;
            item.source = component.get();
            item.toView = toView;
            item.local = local;
            item.sequence = items_.size();
            if (clip != nullptr) {
                item.hasClip = true;
                // Copied by value, since the rectangle behind the pointer lives only as long as
                // the walk of the ancestor that set it.
                item.clip = *clip;
            }
            if (const auto* image = dynamic_cast<const Image*>(component.get())) {
                item.kind = image->sprite && image->sprite->texture ? DrawKind::Sprite : DrawKind::Solid;
                item.sprite = item.kind == DrawKind::Sprite ? &*image->sprite : nullptr;
                item.color = image->color;
                item.isHitTarget = image->isRaycastTarget;
                item.preservesAspect = image->preservesAspect;
                item.isSliced = image->isSliced;
            } else if (const auto* label = dynamic_cast<const TextLabel*>(component.get())) {
                item.kind = DrawKind::Text;
                // A label on a canvas fills the rectangle from layout; its own box size and pivot
                // are not used, unlike in the world. It is not a hit target, so clicks reach the
                // image behind it.
                item.color = label->color;
            } else {
                continue;
            }
            item.color = item.color.WithAlpha(alpha);
            items_.push_back(item);
        }
    }

    std::vector<DrawItem>& items_;
};

std::vector<std::pair<GameObject*, const Canvas*>> FindCanvases(const World& world) {
    std::vector<std::pair<GameObject*, const Canvas*>> canvases;
    // A std::function because the lambda has to call itself by name.
    std::function<void(GameObject&)> visit = [&](GameObject& object) {
        if (!object.ActiveSelf()) return;
        if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas != nullptr && canvas->IsEnabled()) {
            canvases.emplace_back(&object, canvas);
            // Stops here, as everything below belongs to this canvas. A disabled canvas does not
            // stop the search, so an enabled one beneath it is still found.
            return;
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i) visit(*object.Child(i));
    };
    ForEachActiveRoot(world, visit);
    // Higher sort orders come later and are drawn on top; equal ones keep tree order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.second->sortOrder < b.second->sortOrder; });
    return canvases;
}

// Canvas units start at the bottom left with y up, view pixels at the top left with y down. With
// scale 2 on a screen 600 high, canvas point (10, 50) becomes (20, 500).
Affine CanvasToView(const Canvas& canvas, Vector2 screenPixels) {
    const float scale = canvas.ScaleFor(screenPixels);
    return {scale, 0, 0, -scale, 0, screenPixels.y};
}

// The local frame and rectangle of an object below a canvas, found by walking up to it.
bool UiFrame(const GameObject& object, Vector2 screenPixels, Affine& toView, Rect& local) {
    // The nearest canvas, which may be the object itself, ends the climb. The frames are then
    // built on the way back down, parent before child.
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        const Vector2 size = canvas->SizeFor(screenPixels);
        toView = CanvasToView(*canvas, screenPixels);
        local = {0, 0, size.x, size.y};
        return true;
    }
    if (object.Parent() == nullptr) return false;
    Affine parentToView;
    Rect parentRect;
    if (!UiFrame(*object.Parent(), screenPixels, parentToView, parentRect)) return false;
    const UiRect* rect = object.GetComponent<UiRect>();
    const Vector2 pivot = rect != nullptr
                              ? rect->PivotIn(parentRect)
                              : Vector2{parentRect.x + parentRect.width / 2, parentRect.y + parentRect.height / 2} +
                                    object.transform.localPosition.XY();
    local = rect != nullptr ? rect->LocalRectIn(parentRect)
                            : Rect{-parentRect.width / 2, -parentRect.height / 2, parentRect.width, parentRect.height};
    toView = parentToView * Translation(pivot) * RotationScale(object.transform);
    return true;
}

}  // namespace

// Includes cameras that draw into a target. Lower depth comes first, and equal depths keep tree
// order.
std::vector<Camera*> FindCameras(const World& world) {
    std::vector<Camera*> cameras;
    std::function<void(GameObject&)> visit = [&](GameObject& object) {
        if (!object.ActiveSelf()) return;
        for (const auto& component : object.Components())
            if (auto* camera = dynamic_cast<Camera*>(component.get()); camera != nullptr && camera->IsEnabled())
                cameras.push_back(camera);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) visit(*object.Child(i));
    };
    ForEachActiveRoot(world, visit);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

// The tag beats depth: a tagged screen camera at depth 5 is chosen over an untagged one at depth
// 0. Without a tag, the lowest depth wins.
Camera* FindMainCamera(const World& world) {
    Camera* first = nullptr;
    for (Camera* camera : FindCameras(world)) {
        if (camera->target) continue;
        if (camera->Owner().tag == "MainCamera") return camera;
        if (first == nullptr) first = camera;
    }
    return first;
}

std::vector<DrawItem> CollectWorld(const World& world, const Camera& camera, Vector2 viewPixels) {
    WorldCollector collector(camera, viewPixels);
    ForEachActiveRoot(world, [&](GameObject& root) { collector.Walk(root, Affine{}, 0.0f, 1.0f); });
    return collector.Finish();
}

std::vector<DrawItem> CollectCanvases(const World& world, Vector2 screenPixels) {
    std::vector<DrawItem> items;
    CanvasCollector collector(items);
    for (const auto& [object, canvas] : FindCanvases(world)) {
        const Vector2 size = canvas->SizeFor(screenPixels);
        const Rect canvasRect{0, 0, size.x, size.y};
        const Affine toView = CanvasToView(*canvas, screenPixels);
        // The canvas object's own components and transform are not used; it contributes only its
        // fade. Fades on objects above the canvas have no effect.
        for (std::size_t i = 0; i < object->ChildCount(); ++i)
            collector.Walk(*object->Child(i), toView, canvasRect, nullptr, FadeOf(*object));
    }
    return items;
}

// The point is taken back into local units, so a rotated item is tested against its true shape and
// not its bounding box. Edges count as inside.
bool Covers(const DrawItem& item, Vector2 viewPoint) {
    if (item.hasClip && !item.clip.Contains(viewPoint)) return false;
    const Vector2 local = item.toView.Inverse().Apply(viewPoint);
    return local.x >= item.local.x && local.x <= item.local.x + item.local.width && local.y >= item.local.y &&
           local.y <= item.local.y + item.local.height;
}

// Goes from the last drawn item to the first, so the topmost target wins. Items that are not
// targets let the point through.
GameObject* HitTest(const std::vector<DrawItem>& items, Vector2 viewPoint) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->isHitTarget && Covers(*it, viewPoint)) return it->object;
    return nullptr;
}

std::optional<UiPlacement> PlaceOnCanvas(const GameObject& object, Vector2 screenPixels) {
    Affine toView;
    UiPlacement placement;
    if (!UiFrame(object, screenPixels, toView, placement.local)) return std::nullopt;
    for (const GameObject* above = &object; above != nullptr; above = above->Parent())
        if (const Canvas* canvas = above->GetComponent<Canvas>())
            placement.canvasScale = canvas->ScaleFor(screenPixels);
    return placement;
}

// Canvas placement is tried first, and the main camera only for objects with no canvas at or above
// them. The result is not cut to clips or to the screen.
Rect ScreenRectOf(const World& world, const GameObject& object, Vector2 screenPixels) {
    if (!object.ActiveInHierarchy()) return {};
    Affine toView;
    Rect local;
    if (UiFrame(object, screenPixels, toView, local)) return BoundsInView(toView, local);
    const Camera* camera = FindMainCamera(world);
    if (camera == nullptr) return {};
    // Uses the first part found in this order, not the union of them: an object with both a sprite
    // and a hit box reports the sprite's rectangle.
    if (const auto* sprite = object.GetComponent<SpriteRenderer>()) local = sprite->LocalRect();
    else if (const auto* box = object.GetComponent<HitBox>()) local = box->LocalRect();
    else if (const auto* label = object.GetComponent<TextLabel>())
        local = {-label->pivot.x * label->boxSize.x, -label->pivot.y * label->boxSize.y, label->boxSize.x,
                 label->boxSize.y};
    else return {};
    return BoundsInView(camera->WorldToView(screenPixels) * object.WorldMatrix(), local);
}

}  // namespace Platform
