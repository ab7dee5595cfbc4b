// The zoom keeps the point of the photo under the window's centre where it is, and corrects
// the offset where an edge of the photo would come inside the window. Both the zoom and the
// quarter turns end by closing any gap that is left (a zoom out can leave one, and a turn of a
// long photo moved sideways), so the window always shows photo and nothing else.
#include "content/screens/RealAvatarEditor.h"

#include "content/screens/AvatarSaved.h"

#include "platform/GameObject.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include "engine/Lettrix.h"

#include <algorithm>
#include <cmath>

namespace LettrixScreens {

using namespace Platform;

namespace {

constexpr float photoPixelsPerUnit = 100;

// The JPEG round trip the photo takes (quality 75); nullopt when the codec refuses it.
std::optional<PixelImage> ThroughJpeg(const PixelImage& picture) {
    const std::optional<std::vector<std::uint8_t>> jpeg = EncodeJpeg(picture, defaultJpegQuality);
    return jpeg ? DecodeJpeg(*jpeg) : std::nullopt;
}

}  // namespace

void RealAvatarEditor::Awake() {
    // The handler is kept in a member because the picker knows it by its address. A temporary made
    // while subscribing could not be removed later and would leave the picker with a dangling
    // pointer.
    imageLoaded_ = [this](const std::string& path, PixelImage tex, ImageOrientation orientation) {
        OnImageLoad(path, std::move(tex), orientation);
    };
    RegisterOperation("OG", [this](const std::any&) { OG(); });
    RegisterOperation("SaveImage", [this](const std::any&) { SaveImage(); });
    RegisterOperation("LoadOnlineMenu", [this](const std::any&) { LoadOnlineMenu(); });
    RegisterOperation("ScaleImage", [this](const std::any& value) {
        // The pointer form of any_cast gives null for any other type instead of throwing, so a
        // message carrying an int or a double is ignored. Senders must pass exactly a float.
        if (const auto* factor = std::any_cast<float>(&value)) ScaleImage(*factor);
    });
    RegisterOperation("RotateImage", [this](const std::any& value) {
        if (const auto* angle = std::any_cast<float>(&value)) RotateImage(*angle);
    });
}

void RealAvatarEditor::Start() {
    // The picture the player has now is where editing starts.
    if (avatarTransform != nullptr && LettrixGame::Lettrix::userAvatar) {
        const LettrixGame::Picture& current = *LettrixGame::Lettrix::userAvatar;
        PixelImage picture;
        picture.width = current.width;
        picture.height = current.height;
        picture.rgba = current.rgba;
        // An empty picture leaves the placeholder in place. Otherwise the present avatar is laid
        // out as a square on the window's longer side, whatever its own proportions.
        if (auto* look = avatarTransform->GetComponent<SpriteRenderer>(); look != nullptr && !picture.IsEmpty()) {
            look->sprite = Sprite::Whole(std::make_shared<Texture>(std::move(picture)), photoPixelsPerUnit);
            look->color = Color{};  // the photo in its own colours
            const float side = std::max(windowSize.x, windowSize.y);
            SetLayoutSize({side, side});
        }
    }
    AdaptImage();
}

void RealAvatarEditor::OnEnable() {
    if (picker != nullptr) {
        picker->AddImageLoaded(imageLoaded_);
        // Remembers which picker was subscribed to, so that OnDisable removes the handler from
        // that same one even if the public field has been changed meanwhile.
        subscribedTo_ = picker;
    }
}

void RealAvatarEditor::OnDisable() {
    if (subscribedTo_ != nullptr) subscribedTo_->RemoveImageLoaded(imageLoaded_);
    subscribedTo_ = nullptr;
}

void RealAvatarEditor::OG() {
    if (picker != nullptr) picker->BrowseImage();
}

void RealAvatarEditor::AdaptImage() {
    if (avatarTransform == nullptr || windowTransform == nullptr) return;
    avatarTransform->SetWorldPosition(windowTransform->WorldPosition().XY());
    avatarTransform->transform.localPosition.z = 0;  // the photo is a child of the window: same depth
}

void RealAvatarEditor::OnImageLoad(const std::string& /*imgPath*/, PixelImage tex,
                                   ImageOrientation /*imgOrientation*/) {
    GetWorld().SendMessage("Client", "ShowMessage", std::any(std::u16string(u"Загрузка изображения...")));
    std::optional<PixelImage> picture = ThroughJpeg(tex);
    // Frees the pixels of the incoming photo before further copies are made, as a large photo
    // takes many megabytes once decoded.
    tex = {};
    Log::Debug("Texture " + std::to_string(picture ? picture->width : avatarSide) + "x" +
               std::to_string(picture ? picture->height : avatarSide));
    if (!picture) return;
    auto* look = avatarTransform != nullptr ? avatarTransform->GetComponent<SpriteRenderer>() : nullptr;
    if (look == nullptr) return;
    // Up to this point a failure leaves the previous photo untouched. From here on the old one is
    // gone, and if the second JPEG round trip fails, the window has no photo and SaveImage asks
    // for one.
    look->sprite.reset();
    picture = ThroughJpeg(*picture);
    if (!picture) return;
    const Vector2 size{static_cast<float>(picture->width), static_cast<float>(picture->height)};
    look->sprite = Sprite::Whole(std::make_shared<Texture>(std::move(*picture)), photoPixelsPerUnit);
    look->color = Color{};  // the photo in its own colours
    // The photo keeps its proportions: its shorter side just spans the window.
    const float fit = std::max(windowSize.x / size.x, windowSize.y / size.y);
    SetLayoutSize({size.x * fit, size.y * fit});
    AdaptImage();
    KeepWindowCovered();
}

Vector2 RealAvatarEditor::LayoutSize() const {
    const auto* look = avatarTransform != nullptr ? avatarTransform->GetComponent<SpriteRenderer>() : nullptr;
    return look != nullptr ? look->size : Vector2{};
}

void RealAvatarEditor::SetLayoutSize(Vector2 size) {
    if (auto* look = avatarTransform != nullptr ? avatarTransform->GetComponent<SpriteRenderer>() : nullptr)
        look->size = size;
}

Vector2 RealAvatarEditor::Offset() const {
    return avatarTransform != nullptr ? avatarTransform->transform.localPosition.XY() : Vector2{};
}

// The value is a factor on the present size, not an absolute zoom. Zero and negative factors are
// ignored, and so is a photo without any size, which the divisions below could not take.
void RealAvatarEditor::ScaleImage(float value) {
    if (avatarTransform == nullptr || value <= 0) return;
    const Vector2 p0{0.5f, 0.5f};  // the photo's pivot: its centre
    const Vector3 local = avatarTransform->transform.localPosition;
    Vector2 layout = LayoutSize();
    const Vector2 shown{layout.x * avatarTransform->transform.localScale.x,
                        layout.y * avatarTransform->transform.localScale.y};
    if (layout.x <= 0 || layout.y <= 0 || shown.x <= 0 || shown.y <= 0) return;
    // The point of the photo under the window's centre, as a fraction of the photo. With a photo
    // shown 8 wide and moved 2 to the right, it is 0.5 - 2 / 8 = 0.25, a quarter in from the left
    // edge.
    const Vector2 c{p0.x - local.x / shown.x, p0.y - local.y / shown.y};
    // A factor that would make either side shorter than the window is replaced by one that makes
    // the shorter side equal the window's width. For a 4 by 4 window and a 10 by 5 layout, 0.5
    // would give a height of 2.5, so 4 / 5 = 0.8 is used and the result is 8 by 4.
    const float k = layout.x * value >= windowSize.x && layout.y * value >= windowSize.y
                        ? value
                        : windowSize.x / std::min(layout.x, layout.y);
    layout = layout * k;
    float x = local.x, y = local.y;
    const float halfW = windowSize.x * 0.5f, halfH = windowSize.y * 0.5f;
    // Each test asks whether the photo reaches from the kept point to that side of the window.
    // With a window of 4, a 16 by 8 layout and an offset of 6, halving leaves 0.125 * 8 = 1 unit
    // on the left where 2 are needed, so x drops to 5.
    if (c.x * layout.x < halfW) x -= halfW - c.x * layout.x;
    if (c.y * layout.y < halfH) y -= halfH - c.y * layout.y;
    if ((1 - c.x) * layout.x < halfW) x += halfW - (1 - c.x) * layout.x;
    if ((1 - c.y) * layout.y < halfH) y += halfH - (1 - c.y) * layout.y;
    SetLayoutSize(layout);
    // The offset grows with the photo, which is what holds the chosen point at the centre. In the
    // example above it becomes 5 * 0.5 = 2.5; half a unit of gap remains, and KeepWindowCovered
    // closes it by limiting the offset to 2.
    avatarTransform->transform.localPosition = {x * k, y * k, local.z * k};
    KeepWindowCovered();
}

void RealAvatarEditor::RotateImage(float angle) {
    if (avatarTransform == nullptr) return;
    // The angle is in degrees and adds to the present one. A turn swaps the directions in which a
    // long photo has room to move, so the offset has to be limited again.
    avatarTransform->transform.localRotationDegrees += angle;
    KeepWindowCovered();
}

void RealAvatarEditor::DragImage(Vector2 delta) {
    if (avatarTransform == nullptr) return;
    avatarTransform->transform.localPosition.x += delta.x;
    avatarTransform->transform.localPosition.y += delta.y;
    KeepWindowCovered();
}

// Limits the offset by the box around the turned photo, which matches the photo itself at quarter
// turns. An 8 by 4 photo over a 4 by 4 window may move 2 units sideways when upright; after 90
// degrees it may move 2 units up or down and none sideways. The absolute values make 180 and 270
// degrees behave like 0 and 90. A side shorter than the window gets no room and is centred.
void RealAvatarEditor::KeepWindowCovered() {
    if (avatarTransform == nullptr) return;
    const Vector2 layout = LayoutSize();
    const float radians = avatarTransform->transform.localRotationDegrees * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::fabs(std::cos(radians)), sine = std::fabs(std::sin(radians));
    // Half the photo's extent along the window's axes, less half the window: how far it may move.
    const float roomX = std::max(0.0f, (cosine * layout.x + sine * layout.y - windowSize.x) * 0.5f);
    const float roomY = std::max(0.0f, (sine * layout.x + cosine * layout.y - windowSize.y) * 0.5f);
    Vector3& position = avatarTransform->transform.localPosition;
    position.x = std::clamp(position.x, -roomX, roomX);
    position.y = std::clamp(position.y, -roomY, roomY);
}

// Takes the avatar from what the camera sees, so the zoom, the turn and the offset are all in the
// result without being computed again. It gives nullopt without a renderer, a camera or a target,
// or when the target is smaller than the avatar; a larger one is cut to the square starting at
// pixel 0, 0.
std::optional<PixelImage> RealAvatarEditor::WindowPicture() {
    Renderer* renderer = GetWorld().GetServices().renderer;
    if (renderer == nullptr || ava256 == nullptr || !ava256->target) return std::nullopt;
    renderer->RenderCamera(GetWorld(), *ava256);
    std::optional<PixelImage> pixels = renderer->ReadPixels(*ava256->target);
    if (!pixels || pixels->width < avatarSide || pixels->height < avatarSide) return std::nullopt;
    PixelImage picture(avatarSide, avatarSide);
    for (int y = 0; y < avatarSide; ++y)
        for (int x = 0; x < avatarSide; ++x) {
            Color color = pixels->At(x, y);
            // The avatar is stored without transparency, so the picture kept here agrees with the
            // JPEG sent away, a format that holds no alpha.
            color.a = 255;
            picture.Set(x, y, color);
        }
    return picture;
}

void RealAvatarEditor::SaveImage() {
    // Before any photo the window shows a grey square, which is nobody's picture.
    const auto* look = avatarTransform != nullptr ? avatarTransform->GetComponent<SpriteRenderer>() : nullptr;
    if (look == nullptr || !look->sprite) {
        if (picker != nullptr && picker->messageLabel != nullptr) picker->messageLabel->text = u"Сначала выберите фото";
        return;
    }
    const std::optional<PixelImage> picture = WindowPicture();
    if (!picture) {
        Log::Warning("The avatar window could not be read");
        return;
    }
    // Encoding comes before AvatarSaved, so a picture that cannot be uploaded does not become the
    // player's avatar on this side. AvatarSaved gets the pixels and the client gets the JPEG
    // bytes.
    std::optional<std::vector<std::uint8_t>> jpeg = EncodeJpeg(*picture, defaultJpegQuality);
    if (!jpeg) {
        Log::Warning("The avatar could not be encoded");
        return;
    }
    AvatarSaved(*picture);
    GetWorld().SendMessage("Client", "UploadAvatar", std::any(std::move(*jpeg)));
}

void RealAvatarEditor::LoadOnlineMenu() {
    GetWorld().SendMessage("Client", "LoadMenuThenOnline");
}

void PhotoDrag::Update() {
    if (editor == nullptr) return;
    const Input& input = GetWorld().GetInput();
    // The photo is a child of the window and may be what the pointer hits, so descendants count as
    // well as the window itself.
    const auto isOnWindow = [this](const GameObject* target) {
        return target != nullptr && (target == &Owner() || Owner().IsAncestorOf(*target));
    };
    // A drag has to begin on the window, but once begun it goes on while the button is held, even
    // outside. The frame of the press only records the starting point, and later frames move the
    // photo by the distance since the frame before.
    if (input.IsPointerPressed() && isOnWindow(input.PointerTarget())) {
        isDragging_ = true;
        lastWorld_ = input.PointerWorld();
    } else if (isDragging_ && input.IsPointerHeld()) {
        const Vector2 now = input.PointerWorld();
        editor->DragImage(now - lastWorld_);
        lastWorld_ = now;
    }
    if (!input.IsPointerHeld()) isDragging_ = false;
    // Raising the factor to the number of steps makes two steps equal to the factor applied twice,
    // and a step back the exact inverse of a step forward.
    if (input.WheelSteps() != 0 && isOnWindow(input.PointerTarget()))
        editor->ScaleImage(std::pow(wheelFactor, input.WheelSteps()));
}

}  // namespace LettrixScreens
