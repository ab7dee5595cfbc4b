// The controller of the screen "RealAvatarEditor": a photo in a fixed square window that the
// player zooms, turns and drags until the window shows the wanted part, then saves as the
// 256 x 256 profile picture. The photo is the object `avatarTransform` under the window object
// `windowTransform`: its local position is the offset of its pivot (its centre) from the
// window's centre, its SpriteRenderer's size the layout size; the camera `ava256` draws exactly
// the window's square into a 256 x 256 target, from which the saved picture is read.
#pragma once
#include "content/screens/PhotoPicker.h"

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/PixelImage.h"

#include <optional>
#include <string>

namespace LettrixScreens {

inline constexpr const char* avatarEditorScreen = "RealAvatarEditor";
inline constexpr int avatarSide = 256;

class RealAvatarEditor : public Platform::Component {
public:
    // Set up with the screen.
    Platform::GameObject* avatarTransform = nullptr;
    Platform::GameObject* windowTransform = nullptr;
    Platform::Camera* ava256 = nullptr;
    PhotoPicker* picker = nullptr;
    Platform::Vector2 windowSize{5, 5};  // (Ww, Wh), world units

    void OG();
    void OnImageLoad(const std::string& imgPath, Platform::PixelImage tex, Platform::ImageOrientation imgOrientation);
    void OnFinishedImagePicker(const std::string& /*message*/) {}
    void ScaleImage(float value);
    void RotateImage(float angle);
    // Moves the photo by `delta` world units, then keeps the window covered.
    void DragImage(Platform::Vector2 delta);
    void SaveImage();
    void LoadOnlineMenu();
    void AdaptImage();

    // The photo's layout size (W, H) and local offset from the window's centre.
    Platform::Vector2 LayoutSize() const;
    Platform::Vector2 Offset() const;
    // The picture the window shows now, as saved (the target drawn afresh).
    std::optional<Platform::PixelImage> WindowPicture();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetLayoutSize(Platform::Vector2 size);
    // Moves the photo the least distance that closes any gap between it and the window's edges.
    void KeepWindowCovered();

    PhotoPicker::ImageLoaded imageLoaded_;
    PhotoPicker* subscribedTo_ = nullptr;
};

// Drags the editor's photo with the pointer pressed inside the window, and zooms it with the
// wheel (one step a factor `wheelFactor`). A component of the window object.
class PhotoDrag : public Platform::Component {
public:
    RealAvatarEditor* editor = nullptr;
    float wheelFactor = 1.1f;
    void Update() override;

private:
    bool isDragging_ = false;
    Platform::Vector2 lastWorld_;
};

}  // namespace LettrixScreens
