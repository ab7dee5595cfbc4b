// The sample-avatar builder on the screen "SampleAvatar": a drawn figure put together from
// four layers (body, face, hair, clothes) on a background colour, each layer stepped left or
// right through its choices with wrapping, or all chosen at random; the view "Camera" draws
// the figure into its own 256 x 256 target, from which the saved picture is read.
#pragma once
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace LettrixScreens {

inline constexpr const char* sampleAvatarScreen = "SampleAvatar";

class SampleAvatar : public Platform::Component {
public:
    // Set up with the screen.
    Platform::SpriteRenderer *cbody = nullptr, *cface = nullptr, *chair = nullptr, *ckit = nullptr;
    std::vector<Platform::Sprite> body, face, hair, clothes;
    std::vector<Platform::Color> background;
    Platform::SpriteRenderer* resultImage = nullptr;

    // Found when the screen is loaded.
    Platform::Camera* mainCamera = nullptr;
    Platform::Camera* camAvatar = nullptr;

    // Run-time state.
    std::shared_ptr<Platform::Texture> playerAvatar;
    std::int32_t bodyI = 0, faceI = 0, hairI = 0, clothesI = 0;
    Platform::Color backColor;

    void RandomizeCharacter();
    void BodyRight() { Step(bodyI, body, cbody, 1); }
    void FaceRight() { Step(faceI, face, cface, 1); }
    void HairRight() { Step(hairI, hair, chair, 1); }
    void ClothesRight() { Step(clothesI, clothes, ckit, 1); }
    void BodyLeft() { Step(bodyI, body, cbody, -1); }
    void FaceLeft() { Step(faceI, face, cface, -1); }
    void HairLeft() { Step(hairI, hair, chair, -1); }
    void ClothesLeft() { Step(clothesI, clothes, ckit, -1); }
    void SaveAvatar();
    // The view drawn now into a new picture of its target's size (RGB, opaque); nullopt when
    // there is nothing to draw with.
    std::optional<Platform::PixelImage> RTImage(Platform::Camera& camera);

    void Start() override;

private:
    void Step(std::int32_t& index, const std::vector<Platform::Sprite>& choices, Platform::SpriteRenderer* layer,
              int direction);
    void Show();
};

}  // namespace LettrixScreens
