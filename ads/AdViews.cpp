// Drawn in the world units of the screen's camera (the screens share one), nearer than every
// window of the screens (which lie at z -8.2 to -10).
#include "ads/AdViews.h"

#include "engine/Utf.h"

#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/World.h"

namespace AdMobWrapper {
namespace {

using Platform::Color;
using Platform::GameObject;
using Platform::Vector2;

constexpr float unitsPerPixel = 0.015f;  // a 320-pixel banner is 4.8 units wide
constexpr float bannerZ = -7.9f;         // over the screen, under its windows
constexpr float fullScreenZ = -10.6f;    // over the loading screen too
constexpr Color ink = Color::Hex(0x2B2D42);
constexpr Color teal = Color::Hex(0x2A9D8F);
constexpr Color card = Color::Hex(0xFFFBF4);
constexpr Color white = Color::Hex(0xFFFFFF);
constexpr Color paper = Color::Hex(0xF4EBDD);

// Text that cannot be converted is drawn as an empty string.
std::u16string Text(const std::string& utf8) {
    return LettrixGame::Utf8ToUtf16(utf8).value_or(u"");
}

// Makes the rounded rectangle as an image at 60 pixels per world unit: a 2.3 by 0.8 button becomes
// 138 by 48 pixels. Each side is at least one pixel, so a tiny size still gives a valid image.
Platform::Sprite Rounded(Vector2 size, float radius, Color fill) {
    constexpr float pixelsPerUnit = 60;
    const int width = std::max(1, static_cast<int>(size.x * pixelsPerUnit));
    const int height = std::max(1, static_cast<int>(size.y * pixelsPerUnit));
    return Platform::Sprite::Whole(
        Platform::MakeTexture(Platform::RoundedRectImage(width, height, radius * pixelsPerUnit, fill)), pixelsPerUnit);
}

// The bold flag also picks the layout: bold text stays on one line and shrinks to its box, for
// names and captions, while regular text keeps its size and wraps. The sorting order of 3 puts
// labels over buttons (2) and pictures (1).
Platform::TextLabel& Label(GameObject& parent, std::string name, const std::u16string& text, float size,
                           Platform::Vector3 at, Vector2 box, Color color, bool isBold) {
    GameObject& object = parent.CreateChild(std::move(name));
    object.transform.localPosition = at;
    auto& label = object.AddComponent<Platform::TextLabel>(text, size, color);
    label.boxSize = box;
    label.style = isBold ? Platform::FontStyle::Bold : Platform::FontStyle::Regular;
    label.wraps = !isBold;
    label.shrinksToFit = isBold;
    label.sortingOrder = 3;
    return label;
}

// The hit box has the size of the drawn shape, and the corner radius follows the height, so
// buttons of different sizes look alike.
GameObject& AddButton(GameObject& parent, std::string name, const std::u16string& caption, Platform::Vector3 at,
                      Vector2 size, Color fill, std::function<void()> onClick) {
    GameObject& button = parent.CreateChild(std::move(name));
    button.transform.localPosition = at;
    button.AddComponent<Platform::SpriteRenderer>(Rounded(size, size.y * 0.3f, fill)).sortingOrder = 2;
    Label(button, "Caption", caption, 0.3f, {0, 0, -0.01f}, {size.x * 0.9f, size.y}, fill == paper ? ink : white, true);
    button.AddComponent<Platform::HitBox>(size);
    button.AddComponent<Platform::Button>().OnClick(std::move(onClick));
    return button;
}

void AddPicture(GameObject& parent, const HouseAd& ad, Platform::Vector3 at, Vector2 size) {
    GameObject& picture = parent.CreateChild("Picture");
    picture.transform.localPosition = at;
    auto& sprite = picture.AddComponent<Platform::SpriteRenderer>();
    // Without a picture the renderer stays without an image, but the child object still exists for
    // callers that look it up.
    if (ad.picture) sprite.sprite = Platform::Sprite::Whole(ad.picture);
    sprite.size = size;
    sprite.sortingOrder = 1;
}

// Removes a builder-made object from the screen when its ad is done.
void Remove(GameObject* object) {
    if (object == nullptr) return;
    object->SetActive(false);
    // An object that belongs to no world is only hidden.
    if (Platform::World* world = object->GetWorld()) world->Destroy(*object);
}

// Clears the banner's holder when the screen destroys it.
class ViewGuard : public Platform::Component {
public:
    // Shared with the BannerView that asked for the banner. Once this is null, the view knows its
    // object is gone, does not touch it again, and can build a new one on the next Show.
    std::shared_ptr<GameObject*> holder;
    void OnDestroy() override {
        if (holder) *holder = nullptr;
    }
};

// The rewarded video's count-down; the close button comes once it has been watched.
class VideoCountdown : public Platform::Component {
public:
    // The label and the close button belong to the same overlay as this component, which does not
    // own them.
    Platform::TextLabel* label = nullptr;
    GameObject* closeButton = nullptr;
    std::function<void()> onReward;
    double left = RewardBasedVideoAd::watchSeconds;
    void Update() override {
        // Once the time is up nothing more happens here, so the reward is given a single time.
        if (left <= 0) return;
        left -= GetWorld().Time().deltaSeconds;
        if (left > 0) {
            // Rounds up to whole seconds: 4.2 left reads 5 and 0.3 left reads 1, so the text does
            // not show 0 before the reward.
            label->text = u"Награда через " + Text(std::to_string(static_cast<int>(left) + 1)) + u" с";
            return;
        }
        label->text = u"Награда получена";
        if (closeButton != nullptr) closeButton->SetActive(true);
        if (onReward) onReward();
    }
    // Turns false in the same Update that gives the reward.
    bool IsMoving() const override { return left > 0; }
};

}  // namespace

GameObject& BuildBannerObject(Platform::World& world, const HouseAd& ad, AdSize size, AdPosition position,
                              std::shared_ptr<GameObject*> holder) {
    const CameraView camera = MainCameraView(world);
    // A smart banner takes the camera's full width and a height of 50 pixels, 0.75 units; the
    // other kinds are scaled from their pixel size.
    const Vector2 drawn = size.isSmart ? Vector2{camera.halfWidth * 2, 50 * unitsPerPixel}
                                       : Vector2{size.width * unitsPerPixel, size.height * unitsPerPixel};
    GameObject& banner = world.CreateObject("HouseBanner");
    // The centre is placed half a strip inside the camera's edge. With the camera at y 0, a half
    // height of 5 and a strip 0.75 high, the bottom position is -5 + 0.375 = -4.625.
    const float edge = position == AdPosition::Top ? camera.y + camera.halfHeight - drawn.y / 2
                                                   : camera.y - camera.halfHeight + drawn.y / 2;
    banner.transform.localPosition = {camera.x, edge, bannerZ};
    banner.AddComponent<Platform::SpriteRenderer>(Rounded(drawn, 0.06f, card));
    // An ad without a picture gets one of zero width, which leaves the plain card.
    AddPicture(banner, ad, {0, 0, -0.01f}, {drawn.y * (ad.picture ? 1.0f : 0), drawn.y});
    if (ad.picture) {
        // The picture keeps its shape at the strip's height; the name beside it, left of centre.
        const float pictureWidth =
            std::min(drawn.x, drawn.y * static_cast<float>(ad.picture->Width()) / std::max(1, ad.picture->Height()));
        banner.FindChild("Picture")->GetComponent<Platform::SpriteRenderer>()->size = {pictureWidth, drawn.y};
        // Name and text are added only if the picture leaves at least 40% of the strip. On a 4.8
        // by 0.75 strip a square picture is 0.75 wide: it moves to x -2.025, and the labels, 3.75
        // wide and centred at 0.375, run from -1.5 to 2.25. A wider picture stays centred and
        // stands alone.
        if (pictureWidth < drawn.x * 0.6f) {
            banner.FindChild("Picture")->transform.localPosition.x = -drawn.x / 2 + pictureWidth / 2;
            Label(banner, "Name", Text(ad.AppName), 0.26f, {pictureWidth / 2, 0.08f, -0.01f},
                  {drawn.x - pictureWidth - 0.3f, 0.36f}, ink, true);
            Label(banner, "Text", Text(ad.Text), 0.18f, {pictureWidth / 2, -0.2f, -0.01f},
                  {drawn.x - pictureWidth - 0.3f, 0.3f}, ink, false);
        }
    }
    // Added with or without a picture, and slightly nearer than the picture so that it is not
    // covered.
    Label(banner, "AdMark", u"реклама", 0.14f, {drawn.x / 2 - 0.36f, drawn.y / 2 - 0.1f, -0.02f}, {0.7f, 0.2f},
          ink.WithAlpha(0.7f), false);
    banner.AddComponent<Platform::HitBox>(drawn);
    // The handler keeps its own copy of the link, because the ad is only a reference and the view
    // may replace it while the banner is up.
    const std::string link = ad.ButtonURL;
    banner.AddComponent<Platform::Button>().OnClick([link] { HouseAdNetwork::Get().OpenLink(link); });
    banner.AddComponent<ViewGuard>().holder = std::move(holder);
    return banner;
}

// Builds the overlay from the back forward: shade, card, picture and labels, buttons. Everything
// needed later is copied out of the ad, so the caller may drop it as soon as this returns.
void BuildFullScreenAd(Platform::World& world, const HouseAd& ad, FullScreenKind kind,
                       std::function<void(bool)> onClose, std::function<void()> onReward) {
    const CameraView camera = MainCameraView(world);
    GameObject& overlay =
        world.CreateObject(kind == FullScreenKind::Interstitial ? "HouseInterstitial" : "HouseRewardVideo");
    overlay.transform.localPosition = {camera.x, camera.y, fullScreenZ};
    GameObject& shade = overlay.CreateChild("Shade");
    shade.transform.localPosition.z = 0.2f;
    auto& dim = shade.AddComponent<Platform::SpriteRenderer>();
    // The extra unit lets the shade reach half a unit past each edge of the view.
    dim.size = {camera.halfWidth * 2 + 1, camera.halfHeight * 2 + 1};
    dim.color = ink.WithAlpha(0.8f);
    // The shade has a hit box but no button, so a tap beside the card does not close the ad.
    shade.AddComponent<Platform::HitBox>(dim.size);

    // The card is 5.6 by 8.6 units unless the view is too small for it: at a half width of 2.5 it
    // narrows to 4.7, which leaves a margin of 0.15 on each side.
    const Vector2 cardSize{std::min(5.6f, camera.halfWidth * 2 - 0.3f), std::min(8.6f, camera.halfHeight * 2 - 0.6f)};
    GameObject& face = overlay.CreateChild("Card");
    face.transform.localPosition.z = 0.1f;
    face.AddComponent<Platform::SpriteRenderer>(Rounded(cardSize, 0.3f, card));
    const float top = cardSize.y / 2;
    Label(overlay, "AdMark", u"Реклама", 0.2f, {-cardSize.x / 2 + 0.85f, top - 0.32f, -0.01f}, {1.1f, 0.3f},
          ink.WithAlpha(0.7f), false)
        .horizontalAlign = Platform::HorizontalAlign::Left;
    // The square picture must fit the width and leave the lower half for text and buttons. On a
    // full card the side is min(4.8, 4.3) = 4.3, so the picture ends at y -0.6, the name sits at
    // -1.0, the text at -1.75 and the buttons at -3.55.
    const float side = std::min(cardSize.x - 0.8f, cardSize.y * 0.5f);
    AddPicture(overlay, ad, {0, top - 0.6f - side / 2, -0.01f}, {side, side});
    Label(overlay, "Name", Text(ad.AppName), 0.44f, {0, top - side - 1.0f, -0.01f}, {cardSize.x - 0.6f, 0.6f}, ink,
          true);
    Label(overlay, "Text", Text(ad.Text), 0.28f, {0, top - side - 1.75f, -0.01f}, {cardSize.x - 0.7f, 0.9f}, ink,
          false);

    GameObject* self = &overlay;
    // Both buttons and the Back key hold copies of the closing function, so the flag is shared
    // between the copies; whichever comes first closes the ad, and onClose is called once.
    auto isDone = std::make_shared<bool>(false);
    const auto finish = [self, isDone, onClose](bool hasLeft) {
        if (*isDone) return;
        *isDone = true;
        Remove(self);
        if (onClose) onClose(hasLeft);
    };
    const std::string link = ad.ButtonURL;
    const float buttonsY = -cardSize.y / 2 + 0.75f;
    AddButton(overlay, "Open", u"Открыть", {-1.3f, buttonsY, -0.02f}, {2.3f, 0.8f}, teal, [link, finish] {
        HouseAdNetwork::Get().OpenLink(link);
        finish(true);
    });
    GameObject& close = AddButton(overlay, "Close", u"Закрыть", {1.3f, buttonsY, -0.02f}, {2.3f, 0.8f}, white,
                                  [finish] { finish(false); });
    auto& back = overlay.AddComponent<Platform::ClosedByBack>();
    back.close = [finish] { finish(false); };
    if (kind == FullScreenKind::RewardVideo) {
        // Close and Back are held back until the video has been watched. Open stays usable, and
        // leaving through it earlier ends the ad without a reward.
        close.SetActive(false);
        back.SetEnabled(false);
        auto& countdown = overlay.AddComponent<VideoCountdown>();
        countdown.label = &Label(overlay, "Countdown", u"", 0.26f, {0, buttonsY + 0.85f, -0.01f},
                                 {cardSize.x - 0.6f, 0.4f}, teal, false);
        countdown.closeButton = &close;
        Platform::ClosedByBack* backMark = &back;
        // The countdown shows the close button itself; Back is enabled here, before the reward is
        // told, so both ways out are open by then.
        countdown.onReward = [onReward, backMark] {
            backMark->SetEnabled(true);
            if (onReward) onReward();
        };
    }
}

}  // namespace AdMobWrapper
