// What a camera or the canvases show: the drawable parts of the active objects, placed in view
// pixels and in drawing order. The renderer draws the list; the pointer's hit test reads it back
// to front.
#pragma once
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {

class Camera;
class Component;
class GameObject;
class World;

enum class DrawKind { Sprite, Solid, Text, HitOnly };

struct DrawItem {
    DrawKind kind = DrawKind::Solid;
    GameObject* object = nullptr;
    const Component* source = nullptr;  // the SpriteRenderer, Image, TextLabel or HitBox
    Affine toView;                      // the object's local units to view pixels (y down)
    Rect local;                         // the covered rectangle in local units
    Color color;
    const Sprite* sprite = nullptr;
    bool isHitTarget = false;
    bool preservesAspect = false;
    bool isSliced = false;
    bool flipX = false;
    bool hasClip = false;
    Rect clip;        // view pixels
    float depth = 0;  // world z: larger is farther, drawn first
    int order = 0;
    std::size_t sequence = 0;  // tree order, the last tie-breaker
};

// The camera the pointer's world position refers to: the active screen camera tagged
// "MainCamera", else the first active screen camera. Null when there is none.
Camera* FindMainCamera(const World& world);
std::vector<Camera*> FindCameras(const World& world);

// World objects seen by `camera` in a view of `viewPixels`, far to near.
std::vector<DrawItem> CollectWorld(const World& world, const Camera& camera, Vector2 viewPixels);
// Every canvas's controls, in canvas order and tree order.
std::vector<DrawItem> CollectCanvases(const World& world, Vector2 screenPixels);

// The top hit target containing `viewPoint`, or null.
GameObject* HitTest(const std::vector<DrawItem>& items, Vector2 viewPoint);
// Whether a view point lies in an item's rectangle (and clip).
bool Covers(const DrawItem& item, Vector2 viewPoint);

// The rectangle of an object in view pixels as the canvases or the main camera show it;
// empty when it is not shown. Tests tap objects through it.
Rect ScreenRectOf(const World& world, const GameObject& object, Vector2 screenPixels);

// For an object below a canvas: its rectangle in its own units, and the screen pixels per
// canvas unit. Nullopt when it is not below a canvas.
struct UiPlacement {
    Rect local;
    float canvasScale = 1;
};
std::optional<UiPlacement> PlaceOnCanvas(const GameObject& object, Vector2 screenPixels);

}  // namespace Platform
