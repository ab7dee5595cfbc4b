/*
 * Keeps one index per layer and turns it into a sprite whenever the index changes, either through
 * a random draw of all layers or a single step of one. Start looks up the two cameras first,
 * because the random draw that follows also gives them the background colour. Saving draws the
 * figure's camera, reads the pixels back, shows them as the result, and passes them on both as raw
 * pixels and as a JPEG message.
 */
#include "content/screens/SampleAvatar.h"

#include "content/screens/AvatarSaved.h"

#include "platform/GameObject.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/World.h"

namespace LettrixScreens {

using namespace Platform;

namespace {

// An index outside the list, or an empty list, leaves the layer's present sprite in place.
void ShowChoice(SpriteRenderer* layer, const std::vector<Sprite>& choices, std::int32_t index) {
    if (layer == nullptr || index < 0 || static_cast<std::size_t>(index) >= choices.size()) return;
    layer->sprite = choices[static_cast<std::size_t>(index)];
}

}  // namespace

void SampleAvatar::Start() {
    if (GameObject* main = GetWorld().Find("Main Camera")) mainCamera = main->GetComponent<Camera>();
    if (GameObject* view = GetWorld().Find("Camera")) camAvatar = view->GetComponent<Camera>();
    RandomizeCharacter();
}

void SampleAvatar::RandomizeCharacter() {
    Random& random = GetWorld().GetRandom();
    const auto count = [](const auto& choices) { return static_cast<int>(choices.size()); };
    bodyI = random.Range(0, count(body));
    faceI = random.Range(0, count(face) - 1);  // the last face only by choice
    hairI = random.Range(0, count(hair));
    clothesI = random.Range(0, count(clothes));
    // Unlike the layers, the colour is read without a range check, so an empty list has to be
    // skipped here.
    if (!background.empty()) backColor = background[static_cast<std::size_t>(random.Range(0, count(background)))];
    Show();
    if (camAvatar != nullptr) camAvatar->backgroundColor = backColor;
    if (mainCamera != nullptr) mainCamera->backgroundColor = backColor;
}

void SampleAvatar::Show() {
    ShowChoice(cbody, body, bodyI);
    ShowChoice(cface, face, faceI);
    ShowChoice(chair, hair, hairI);
    ShowChoice(ckit, clothes, clothesI);
}

// Steps with wrapping: of 4 choices, right from 3 gives 0, and left from 0 first becomes 4, then
// 3. An empty list leaves the index alone.
void SampleAvatar::Step(std::int32_t& index, const std::vector<Sprite>& choices, SpriteRenderer* layer, int direction) {
    const std::int32_t length = static_cast<std::int32_t>(choices.size());
    if (length == 0) return;
    if (direction > 0) {
        if (++index > length - 1) index = 0;
    } else {
        if (index == 0) index = length;
        --index;
    }
    ShowChoice(layer, choices, index);
}

std::optional<PixelImage> SampleAvatar::RTImage(Camera& camera) {
    Renderer* renderer = GetWorld().GetServices().renderer;
    if (renderer == nullptr || !camera.target) return std::nullopt;
    renderer->RenderCamera(GetWorld(), camera);
    std::optional<PixelImage> pixels = renderer->ReadPixels(*camera.target);
    if (!pixels) return std::nullopt;
    // Pixels are four bytes each with alpha last, so the loop touches bytes 3, 7, 11 and so on.
    for (std::size_t k = 3; k < pixels->rgba.size(); k += 4) pixels->rgba[k] = 255;  // RGB: no alpha
    return pixels;
}

void SampleAvatar::SaveAvatar() {
    if (camAvatar == nullptr) return;
    std::optional<PixelImage> picture = RTImage(*camAvatar);
    if (!picture) {
        Log::Warning("The figure could not be drawn");
        return;
    }
    playerAvatar = std::make_shared<Texture>(*picture);
    if (resultImage != nullptr) {
        resultImage->sprite = Sprite::Whole(playerAvatar, 100, {0, 0});
        resultImage->color = Color{};
    }
    AvatarSaved(*picture);
    // If encoding fails, only the upload is skipped; the picture has already been shown and passed
    // to AvatarSaved.
    if (std::optional<std::vector<std::uint8_t>> jpeg = EncodeJpeg(*picture, defaultJpegQuality))
        GetWorld().SendMessage("Client", "UploadAvatar", std::any(std::move(*jpeg)));
}

}  // namespace LettrixScreens
