// The plane crop editor on the screen "AvatarCropEditor": the photo is the texture of a plane
// (a unit quad scaled to the photo's proportions) under the turning point `pivot`, behind a
// fixed square frame given by its two corners. `TouchControl` drags the plane with one pointer
// and zooms it; `AvatarEditor` fits the plane, turns it by quarters and cuts out the framed
// part of the photo, 256 x 256, for the preview or the upload.
#pragma once
#include "content/screens/PhotoPicker.h"

#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Texture.h"

#include <memory>
#include <optional>

namespace LettrixScreens {

inline constexpr const char* avatarCropScreen = "AvatarCropEditor";

// The plane's drawn bounds in world units: centre and size.
struct PlaneBounds {
    Platform::Vector2 centre, size;
};
PlaneBounds BoundsOf(const Platform::GameObject& plane);

class AvatarEditor : public Platform::Component {
public:
    // Set up with the screen.
    Platform::GameObject* AvatarPlane = nullptr;
    Platform::GameObject* ResultAvatarPlane = nullptr;
    Platform::GameObject* BottomLeftPoint = nullptr;
    Platform::GameObject* TopRightPoint = nullptr;
    Platform::GameObject* pivot = nullptr;
    PhotoPicker* picker = nullptr;
    float MinimumPlaneWidth = 6;
    float MinimumPlaneHeight = 6;

    // Run-time state.
    std::shared_ptr<Platform::Texture> TestTexture;
    float ResizeCountX = 0, ResizeCountY = 0, LocalScaleX = 0, LocalScaleY = 0;

    void OG();
    void rotate(bool clockwise);
    // The cut-out, 256 x 256; also uploaded when `isOK`. Nullopt without a photo.
    std::optional<Platform::PixelImage> copySelectedPixelsToNewTexture(bool isOK);
    void LoadOnlineMenu();
    void CalcAvatarPlaneSize();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnImageLoad(const std::string& path, Platform::PixelImage picture);
    void Paint();
    // The texture pixel (from the photo's lower-left corner) under a frame corner; (0, 0) off the plane.
    Platform::Vector2 TexturePointUnder(const Platform::GameObject& corner) const;

    PhotoPicker::ImageLoaded imageLoaded_;
    PhotoPicker* subscribedTo_ = nullptr;
};

class TouchControl : public Platform::Component {
public:
    // Set up with the screen.
    float MIN_SCALE = 0.6f;
    Platform::GameObject* parentObject = nullptr;
    Platform::GameObject* avatarPlane = nullptr;
    Platform::GameObject* bottomLeftPoint = nullptr;
    Platform::GameObject* topRightPoint = nullptr;

    // Run-time state.
    bool isMousePressed = false;
    bool drag = false;
    Platform::Vector3 initialTouchPosition;
    Platform::Vector3 initialCameraPosition;
    static inline Platform::Vector2 initialSize{1, 1};  // the fitted scale: the zoom-out limit

    void upSize();
    void downSize();
    static void updateInitialSize(Platform::Vector2 size) { initialSize = size; }
    // Moves the plane so that it covers the frame (the frame's edges with 0.1 units to spare).
    void KeepFrameCovered();

    void Start() override;
    void Update() override;

private:
    void Zoom(float factor);
    Platform::Vector2 initialTouchWorld_;  // initialTouchPosition in world units, taken with it
};

}  // namespace LettrixScreens
