// The plane is a unit quad: its scale is its size in world units and its texture coordinates
// run from its lower-left corner. A corner of the frame is found on the photo by the inverse of
// the plane's world matrix, which is where a ray from the corner towards the plane meets it.
#include "content/screens/AvatarEditor.h"

#include "content/screens/AvatarSaved.h"

#include "platform/GameObject.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include "engine/Lettrix.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace LettrixScreens {

using namespace Platform;

namespace {

// Turns a picked photo into a textured plane, lets the user drag, zoom and turn it behind a fixed
// frame, and samples the framed part into a square picture. AvatarEditor holds the texture and
// does the fitting, turning and cutting, while TouchControl moves and scales the same plane. They
// share the plane's transform and the static initialSize, which a fit writes and Zoom takes as its
// lower limit. Fitting, turning and zooming may leave the plane off the frame's edge; the next
// TouchControl::Update pulls it back. The cut reads the plane wherever it stands at that moment.
constexpr int cutOutSide = 256;
// In world units. A plane edge less than this far outside the frame's edge is snapped onto it:
// with the frame's left at -2.5, a plane edge at -2.55 moves to -2.5 and one at -2.7 stays.
constexpr float coverTolerance = 0.1f;

std::string PositionText(const Vector3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

}  // namespace

// Takes the extremes of the quad's four transformed corners, so the box stays upright when the
// plane is turned: an 8 by 6 plane turned by 90 degrees gives 6 by 8.
PlaneBounds BoundsOf(const GameObject& plane) {
    const Affine world = plane.WorldMatrix();
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (const Vector2 corner :
         {Vector2{-0.5f, -0.5f}, Vector2{0.5f, -0.5f}, Vector2{0.5f, 0.5f}, Vector2{-0.5f, 0.5f}}) {
        const Vector2 p = world.Apply(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return {{(left + right) / 2, (bottom + top) / 2}, {right - left, top - bottom}};
}

void AvatarEditor::Awake() {
    // Kept in a member because OnEnable and OnDisable must pass the same callback to the picker;
    // it has to be set before the first OnEnable.
    imageLoaded_ = [this](const std::string& path, PixelImage picture, ImageOrientation) {
        OnImageLoad(path, std::move(picture));
    };
    RegisterOperation("OG", [this](const std::any&) { OG(); });
    RegisterOperation("LoadOnlineMenu", [this](const std::any&) { LoadOnlineMenu(); });
}

// Starts from the user's present avatar when there is one, so it can be cropped again without
// choosing a file. Without one the plane keeps its placeholder look and scale.
void AvatarEditor::Start() {
    if (const auto& current = LettrixGame::Lettrix::userAvatar; current && current->width > 0) {
        PixelImage picture;
        picture.width = current->width;
        picture.height = current->height;
        picture.rgba = current->rgba;
        TestTexture = std::make_shared<Texture>(std::move(picture));
    }
    Paint();
    if (pivot != nullptr && BottomLeftPoint != nullptr && TopRightPoint != nullptr) {
        const Vector3 bl = BottomLeftPoint->WorldPosition(), tr = TopRightPoint->WorldPosition();
        // Turning is done about the frame's centre, so the pivot goes there. The plane, when it is
        // the pivot's child, moves along with it.
        pivot->SetWorldPosition({(bl.x + tr.x) / 2, (bl.y + tr.y) / 2});
        pivot->transform.localPosition.z = 0;
    }
}

void AvatarEditor::OnEnable() {
    if (picker != nullptr) picker->AddImageLoaded(imageLoaded_);
    // Remembers the picker actually subscribed to: if `picker` is reassigned while enabled,
    // OnDisable still unsubscribes from the old one.
    subscribedTo_ = picker;
}

void AvatarEditor::OnDisable() {
    if (subscribedTo_ != nullptr) subscribedTo_->RemoveImageLoaded(imageLoaded_);
    subscribedTo_ = nullptr;
}

void AvatarEditor::OG() {
    if (picker != nullptr) picker->BrowseImage();
}

// The desktop's chooser tells when a photo is there, so nothing waits for it: the rest is the
// load as it always was, one pass through JPEG and the plane fitted to the new photo.
void AvatarEditor::OnImageLoad(const std::string& /*path*/, PixelImage picture) {
    GetWorld().SendMessage("Client", "ShowMessage", std::any(std::u16string(u"Загрузка изображения...")));
    // The editor shows the photo after the JPEG pass, so its losses are already visible while
    // cropping, and transparency is gone.
    const std::optional<std::vector<std::uint8_t>> jpeg = EncodeJpeg(picture, defaultJpegQuality);
    Log::Debug("Image Loaded " + std::to_string(jpeg ? jpeg->size() : 0));
    // A failed encoding was just logged as 0 bytes. Like a failed decoding below, it leaves the
    // previous photo and its fit in place.
    if (!jpeg) return;
    std::optional<PixelImage> decoded = DecodeJpeg(*jpeg);
    if (!decoded) return;
    TestTexture = std::make_shared<Texture>(std::move(*decoded));
    // Refits the scale, which discards any zoom on the previous photo; the plane's position and
    // turn are kept.
    Paint();
}

void AvatarEditor::Paint() {
    if (AvatarPlane == nullptr) return;
    if (auto* look = AvatarPlane->GetComponent<SpriteRenderer>()) {
        if (TestTexture) {
            look->sprite = Sprite::Whole(TestTexture);
            look->color = Color{};
        }
        // The quad must stay 1 by 1: BoundsOf and TexturePointUnder take its corners to be at plus
        // and minus 0.5, and the fit uses the scale as the size in world units.
        look->size = {1, 1};
    }
    if (TestTexture) CalcAvatarPlaneSize();
}

void AvatarEditor::CalcAvatarPlaneSize() {
    if (!TestTexture || AvatarPlane == nullptr) return;
    const float w = static_cast<float>(TestTexture->Width()), h = static_cast<float>(TestTexture->Height());
    // Dividing both sides by one factor keeps the proportions and brings the shorter side to its
    // minimum: 800 by 600 gives k = 600 / 6 = 100 and a scale of 8 by 6. A square photo takes the
    // second branch.
    float k = 0;
    if (w < h) k = ResizeCountX = w / MinimumPlaneWidth;
    else k = ResizeCountY = h / MinimumPlaneHeight;
    LocalScaleX = w / k;
    LocalScaleY = h / k;
    AvatarPlane->transform.localScale = {LocalScaleX, LocalScaleY};
    // Stores both ratios, whichever served as k: about 133.3 and 100 for the 800 by 600 photo.
    ResizeCountX = w / MinimumPlaneWidth;
    ResizeCountY = h / MinimumPlaneHeight;
    // Without this, Zoom would go on using the previous photo's scale, and so its proportions, as
    // the limit.
    TouchControl::updateInitialSize(AvatarPlane->transform.localScale);
}

void AvatarEditor::rotate(bool clockwise) {
    if (AvatarPlane == nullptr || pivot == nullptr) return;
    // About the pivot's position; on screen clockwise is a negative angle.
    const float angle = clockwise ? -90.0f : 90.0f;
    const Vector2 centre = pivot->WorldPosition().XY();
    // The plane's offset from the pivot is turned as well as its angle, so the photo point under
    // the pivot stays there. An offset of (1, 0) becomes (0, -1) clockwise.
    const Vector2 at = AvatarPlane->WorldPosition().XY() - centre;
    const Affine turn = Affine::FromParts({}, angle, {1, 1});
    AvatarPlane->SetWorldPosition(centre + turn.Apply(at));
    // fmod keeps the sign, so the angle stays strictly between -360 and 360 however often the
    // button is pressed.
    AvatarPlane->transform.localRotationDegrees =
        std::fmod(AvatarPlane->transform.localRotationDegrees + angle, 360.0f);
}

Vector2 AvatarEditor::TexturePointUnder(const GameObject& corner) const {
    // Needs a plane and a texture; copySelectedPixelsToNewTexture checks both first. For an 800
    // pixel wide photo on a plane 8 wide, centred on the frame, a corner 2.5 to the left has local
    // x -0.3125, so u = 0.1875 and the pixel is 150.
    const Vector2 local = AvatarPlane->WorldMatrix().Inverse().Apply(corner.WorldPosition().XY());
    // The covering step puts the plane's edges exactly on the frame's corners: a corner on the
    // edge, give or take the rounding, is on the plane.
    constexpr float edge = 0.5f + 1e-4f;
    if (std::fabs(local.x) > edge || std::fabs(local.y) > edge) return {0, 0};  // the ray misses
    // The clamp removes the small overshoot that `edge` lets through. At exactly 1 the result
    // equals the width or height, one past the last pixel, which the copying loop clamps again.
    const float u = std::clamp(local.x + 0.5f, 0.0f, 1.0f), v = std::clamp(local.y + 0.5f, 0.0f, 1.0f);
    return {std::trunc(u * static_cast<float>(TestTexture->Width())),
            std::trunc(v * static_cast<float>(TestTexture->Height()))};
}

std::optional<PixelImage> AvatarEditor::copySelectedPixelsToNewTexture(bool isOK) {
    if (!TestTexture || AvatarPlane == nullptr || BottomLeftPoint == nullptr || TopRightPoint == nullptr)
        return std::nullopt;
    const Vector2 first = TexturePointUnder(*BottomLeftPoint), second = TexturePointUnder(*TopRightPoint);
    // A turned plane brings the corners to other corners of the photo: the block starts at the
    // lower of the two in each direction.
    const int x0 = static_cast<int>(std::min(first.x, second.x)), y0 = static_cast<int>(std::min(first.y, second.y));
    const int w = static_cast<int>(std::fabs(second.x - first.x)), h = static_cast<int>(std::fabs(second.y - first.y));
    Log::Debug("NewTextureWidth = " + std::to_string(w));
    Log::Debug("NewTextureHeight = " + std::to_string(h));
    // Truncation can make w and h differ by a pixel, so the larger one serves both ways and the
    // block stays square. The 1 keeps it from being empty when both corners give the same point.
    const int side = std::max({w, h, 1});
    const PixelImage& photo = TestTexture->Pixels();
    PixelImage block(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Rows counted from the photo's bottom; beyond its edge the nearest pixel.
            const int px = std::clamp(x0 + x, 0, photo.width - 1);
            // Row 0 of the block is the top of the selection. With y0 = 50, side = 500 and a photo
            // 600 high, y = 0 gives py = 549, which is image row 600 - 1 - 549 = 50.
            const int py = std::clamp(y0 + (side - 1 - y), 0, photo.height - 1);
            Color color = photo.At(px, photo.height - 1 - py);
            color.a = 255;
            block.Set(x, y, color);
        }
    PixelImage cutOut = ResizeBilinear(block, cutOutSide, cutOutSide);
    // The preview is refreshed for a save too. The texture gets a copy, since cutOut is still
    // needed for the upload and the return value.
    if (ResultAvatarPlane != nullptr)
        if (auto* look = ResultAvatarPlane->GetComponent<SpriteRenderer>()) {
            look->sprite = Sprite::Whole(std::make_shared<Texture>(cutOut));
            look->color = Color{};
        }
    if (isOK) {
        // When encoding fails, nothing is saved or sent, yet the cut-out is still returned.
        if (std::optional<std::vector<std::uint8_t>> jpeg = EncodeJpeg(cutOut, defaultJpegQuality)) {
            AvatarSaved(cutOut);
            GetWorld().SendMessage("Client", "UploadAvatar", std::any(std::move(*jpeg)));
        }
    }
    return cutOut;
}

void AvatarEditor::LoadOnlineMenu() {
    GetWorld().SendMessage("Client", "LoadMenuThenOnline");
}

void TouchControl::Start() {
    if (avatarPlane == nullptr || parentObject == nullptr) return;
    initialSize = avatarPlane->transform.localScale;
    if (avatarPlane->Parent() != parentObject) {
        // The position is read before the change of parent and set again after it, so the plane
        // does not jump on screen.
        const Vector3 at = avatarPlane->WorldPosition();
        avatarPlane->SetParent(parentObject);
        avatarPlane->SetWorldPosition(at.XY());
    }
    if (bottomLeftPoint != nullptr && topRightPoint != nullptr) {
        const Vector3 bl = bottomLeftPoint->WorldPosition(), tr = topRightPoint->WorldPosition();
        const Vector3 plane = avatarPlane->WorldPosition();
        parentObject->SetWorldPosition({(bl.x + tr.x) / 2, (bl.y + tr.y) / 2});
        avatarPlane->SetWorldPosition(plane.XY());  // the plane keeps its place on screen
    }
    isMousePressed = false;
}

void TouchControl::KeepFrameCovered() {
    if (avatarPlane == nullptr || bottomLeftPoint == nullptr || topRightPoint == nullptr) return;
    const Vector2 bl = bottomLeftPoint->WorldPosition().XY(), tr = topRightPoint->WorldPosition().XY();
    // An empty axis keeps its present coordinate, so correcting one direction leaves the other
    // alone.
    const auto move = [this](std::optional<float> x, std::optional<float> y) {
        Vector2 at = avatarPlane->WorldPosition().XY();
        if (x) at.x = *x;
        if (y) at.y = *y;
        avatarPlane->SetWorldPosition(at);
    };
    PlaneBounds b = BoundsOf(*avatarPlane);
    if (b.centre.x - b.size.x / 2 > bl.x - coverTolerance) move(bl.x + b.size.x / 2, std::nullopt);
    // Measured again because the move above may have shifted the plane. If the plane were narrower
    // than the frame, the right and top checks would win, as they run last.
    b = BoundsOf(*avatarPlane);
    if (b.centre.x + b.size.x / 2 < tr.x + coverTolerance) move(tr.x - b.size.x / 2, std::nullopt);
    b = BoundsOf(*avatarPlane);
    if (b.centre.y - b.size.y / 2 > bl.y - coverTolerance) move(std::nullopt, bl.y + b.size.y / 2);
    b = BoundsOf(*avatarPlane);
    if (b.centre.y + b.size.y / 2 < tr.y + coverTolerance) move(std::nullopt, tr.y - b.size.y / 2);
}

void TouchControl::Update() {
    if (avatarPlane == nullptr || parentObject == nullptr || bottomLeftPoint == nullptr || topRightPoint == nullptr)
        return;
    // Runs even without a pointer, which is how the frame gets covered again after a zoom, a turn
    // or a new photo.
    KeepFrameCovered();
    const Input& input = GetWorld().GetInput();
    if (input.IsPointerPressed()) isMousePressed = true;
    if (input.IsPointerReleased()) {
        isMousePressed = false;
        drag = false;
        return;
    }
    if (!input.IsPointerHeld()) {
        drag = false;
        return;
    }
    // The mouse is the one finger; it is moving when it moved since the last frame.
    const bool isMoving = input.PointerDelta() != Vector2{0, 0};
    const Vector2 scale = parentObject->transform.localScale;
    // A pause ends the drag; the next movement takes a new starting point from where the pointer
    // and plane are then.
    if (!isMoving || !(scale.x > MIN_SCALE || scale.y > MIN_SCALE)) {
        drag = false;
        return;
    }
    const Vector2 bl = bottomLeftPoint->WorldPosition().XY(), tr = topRightPoint->WorldPosition().XY();
    const Vector2 point = input.PointerWorld();
    // Outside the frame the plane stays put but `drag` is left set, so a pointer that returns
    // still moving goes on from the same starting point.
    if (!(bl.x < point.x && point.x < tr.x && bl.y < point.y && point.y < tr.y)) return;
    Log::Debug("IsTouching");
    if (!drag) {
        Log::Debug("!drag " + PositionText(avatarPlane->WorldPosition()));
        initialTouchPosition = {input.PointerScreen().x, input.PointerScreen().y, 0};
        initialTouchWorld_ = point;
        // Holds the plane's position at the start of the drag. The first moving frame only
        // records; the plane follows from the next one.
        initialCameraPosition = avatarPlane->WorldPosition();
        drag = true;
        return;
    }
    // Measured from the start of the drag, not from the last frame, so corrections by
    // KeepFrameCovered do not add up.
    const Vector2 delta = point - initialTouchWorld_;
    avatarPlane->SetWorldPosition({initialCameraPosition.x + delta.x, initialCameraPosition.y + delta.y});
    KeepFrameCovered();
    Log::Debug("drag " + PositionText(avatarPlane->WorldPosition()));
}

void TouchControl::Zoom(float factor) {
    if (avatarPlane == nullptr) return;
    if (parentObject != nullptr && bottomLeftPoint != nullptr && topRightPoint != nullptr) {
        const Vector3 bl = bottomLeftPoint->WorldPosition(), tr = topRightPoint->WorldPosition();
        parentObject->SetWorldPosition({(bl.x + tr.x) / 2, (bl.y + tr.y) / 2});
    }
    Vector2 scale = avatarPlane->transform.localScale * factor;
    // Falling below the fit on either side restores the whole fitted scale, which keeps the
    // proportions: 9.6 by 7.2 times 0.8 is 7.68 by 5.76, so an 8 by 6 fit returns to 8 by 6. There
    // is no upper limit.
    if (scale.x < initialSize.x || scale.y < initialSize.y) scale = initialSize;
    avatarPlane->transform.localScale = scale;
}

void TouchControl::upSize() {
    Zoom(1.2f);
}

void TouchControl::downSize() {
    // Not the inverse of upSize: one step up and one down give 0.96 of the scale, unless the
    // fitted limit stops it.
    Zoom(0.8f);
}

}  // namespace LettrixScreens
