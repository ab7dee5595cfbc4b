// Layout in the menu camera's world units (the menu's column is centred on menuCentreX). The
// push panel hangs at the root of the screen, so its local position is the world position the
// coin gives as the target of its closing flight.
#include "client/PromoPanels.h"

#include "client/ClientLogic.h"
#include "client/MenuParts.h"
#include "client/ServerAddress.h"

#include "ads/AdMobWrapper.h"

#include "promo/Coin.h"
#include "promo/CrossLinks.h"
#include "promo/CrossPromoSettingsSO.h"
#include "promo/Initialise.h"
#include "promo/PushCampaigns.h"

#include "shell/MakerAddresses.h"

#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/Animation.h"
#include "platform/Button.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/Shapes.h"
#include "platform/SpriteRenderer.h"

#include <cmath>
#include <numbers>

namespace LettrixClient {

using namespace Platform;
namespace Art = LettrixGame::Art;
namespace Promo = Crosspromo;

namespace {

constexpr float panelZ = -8.6f;  // over the menu, under the push panel
constexpr float pushZ = -9.3f;
constexpr Vector2 entrySize{4.8f, 1.2f};
// The row height of 1.2 plus a gap of 0.12; it must grow with entrySize.y or the cards overlap.
constexpr float entryStep = 1.32f;
constexpr Vector2 iconSize{1.0f, 1.0f};
constexpr Vector2 bannerSize{4.8f, 0.75f};  // a 320 x 50 banner's shape

// A ring with a quarter left out, so its turning shows.
const Sprite& ArcSprite(int diameter, float thickness) {
    // Keyed by diameter alone, so two rings of one diameter would share the first one's thickness;
    // the calls here use 96 and 64. A map keeps its elements in place, so the returned references
    // stay valid as more are added.
    static std::map<int, Sprite> made;
    auto found = made.find(diameter);
    if (found != made.end()) return found->second;
    PixelImage ring = RingImage(diameter, thickness, Art::teal);
    const float centre = (diameter - 1) / 2.0f;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            // Clears one quarter: at diameter 96 the centre is 47.5, so columns 48 to 95 of rows 0
            // to 47 become transparent.
            if (x > centre && y < centre) ring.Set(x, y, {0, 0, 0, 0});
        }
    }
    return made.emplace(diameter, Sprite::Whole(MakeTexture(std::move(ring)))).first->second;
}

const Sprite& CoinSprite() {
    static const Sprite coin = [] {
        constexpr int diameter = 96;
        PixelImage disc = DiscImage(diameter, Art::gold);
        // The rim is 82 pixels wide on a disc of 96, so the shift of 7 below, half of the
        // difference, centres it. Only its visible pixels are copied, which keeps the gold inside
        // and outside it.
        const PixelImage rim = RingImage(diameter - 14, 4, Art::amber);
        for (int y = 0; y < rim.height; ++y) {
            for (int x = 0; x < rim.width; ++x) {
                if (rim.At(x, y).a > 0) disc.Set(x + 7, y + 7, rim.At(x, y));
            }
        }
        return Sprite::Whole(MakeTexture(std::move(disc)));
    }();
    return coin;
}

// An element the downloaded picture fills: a grey placeholder until it comes.
SpriteRenderer& AddPicture(GameObject& parent, std::string name, Vector3 lowerLeft, Vector2 size) {
    GameObject& holder = parent.CreateChild(name + "Frame");
    // The frame is placed by its centre and the picture by its lower left corner, hence the half
    // sizes. An entry's icon at (-2.3, -0.5) with size 1 x 1 gets its frame at (-1.8, 0). The
    // added 0.01 puts the frame behind the picture.
    holder.transform.localPosition = {lowerLeft.x + size.x / 2, lowerLeft.y + size.y / 2, lowerLeft.z + 0.01f};
    // Rounded as the pictures are (a fifth of their side), so none of it shows around them.
    holder.AddComponent<SpriteRenderer>(Art::RoundedShape(size, std::min(size.x, size.y) * 0.2f)).color =
        Art::grey.WithAlpha(0.45f);
    GameObject& picture = parent.CreateChild(std::move(name));
    picture.transform.localPosition = lowerLeft;
    SpriteRenderer& element = picture.AddComponent<SpriteRenderer>();
    element.size = size;
    element.pivot = {0, 0};
    element.color = Color::Hex(0xFFFFFF).WithAlpha(0);  // nothing drawn until a picture is there
    element.sortingOrder = 1;
    return element;
}

// `isBold` chooses the fitting as well as the weight: a bold name stays on one line and shrinks to
// its box, while plain text wraps. The label starts empty and is filled later by the component
// that holds it.
TextLabel& AddLeftLabel(GameObject& parent, std::string name, float size, Vector3 at, Vector2 box, bool isBold) {
    TextLabel& label = LettrixScreens::AddLabel(parent, std::move(name), u"", size, at, box, Art::ink, isBold);
    label.horizontalAlign = HorizontalAlign::Left;
    label.shrinksToFit = isBold;
    label.wraps = !isBold;
    return label;
}

// One entry of the list: icon, name, promo text and the button that opens it.
std::unique_ptr<GameObject> MakeEntry() {
    // The caller owns the new entry. Across its 4.8 units the icon takes -2.3 to -1.3, the texts
    // -1.05 to 1.05 and the button 1.175 to 2.325, so a wider part needs the others moved.
    auto entry = std::make_unique<GameObject>("App");
    LettrixScreens::AddPanel(*entry, "Card", {0, 0, 0.02f}, entrySize, Art::paper);
    Promo::CrossLinksAppPanel& panel = entry->AddComponent<Promo::CrossLinksAppPanel>();
    panel.AppIcon = &AddPicture(*entry, "Icon", {-entrySize.x / 2 + 0.1f, -iconSize.y / 2, -0.01f}, iconSize);
    panel.AppName = &AddLeftLabel(*entry, "Name", 0.3f, {0.0f, 0.26f, -0.01f}, {2.1f, 0.42f}, true);
    panel.AppPromoText = &AddLeftLabel(*entry, "Promo", 0.2f, {0.0f, -0.2f, -0.01f}, {2.1f, 0.56f}, false);
    // The button's callback keeps a plain pointer, which holds because panel and button belong to
    // the same entry.
    Promo::CrossLinksAppPanel* self = &panel;
    LettrixScreens::AddButton(
        *entry, "Open", u"Открыть", {1.75f, 0, -0.01f}, {1.15f, 0.62f}, [self] { self->OpenLink(); }, 0.22f);
    return entry;
}

// Rows are counted by visible entries, not by child index, so a hidden entry leaves no gap: with
// the second of three hidden, the first stands at 0 and the third at -1.32.
void ArrangeRows(GameObject& container) {
    std::size_t row = 0;
    for (std::size_t k = 0; k < container.ChildCount(); ++k) {
        GameObject* entry = container.Child(k);
        if (entry == nullptr || !entry->ActiveSelf()) continue;
        entry->transform.localPosition = {0, -entryStep * static_cast<float>(row++), 0};
    }
}

// The three heights are measured from the form's centre. With appsTop 3.7 the fifth row is centred
// at -1.58 and ends at -2.18, just above a banner centred at -2.75, whose top is at -2.375; a
// sixth row would run into it.
struct FormLayout {
    const char* name;
    Vector2 size;
    float appsTop;
    float bannerY;
    float barY;
};

// One form of the panel; `side` (landscape) gets a second table of entries on the left.
GameObject& BuildCrossLinksForm(World& world, GameObject& parent, const FormLayout& layout, bool hasSideTable) {
    GameObject& form = AddWindow(parent, layout.name, {menuCentreX, 2.15f, panelZ}, layout.size, u"Другие игры");
    LettrixScreens::AddShade(form);
    GameObject* self = &form;
    // The downloaders first: they are enabled when the panel's OnEnable starts their downloads.
    auto& linksDownloader = form.AddComponent<Promo::CrossLinksXMLDownloader>();
    auto& bannerDownloader = form.AddComponent<Promo::BannerXMLDownloader>();
    Promo::CrossLinks& links = form.AddComponent<Promo::CrossLinks>();
    links.crossLinksXMLDownloader = &linksDownloader;
    links.bannerXMLDownloader = &bannerDownloader;
    // A function and not a ready object: each call makes a new entry, and ArrangeRows then sets
    // the places.
    links.AppPanel = MakeEntry;
    links.arrange = ArrangeRows;

    GameObject& apps = form.CreateChild("Apps");
    apps.transform.localPosition = {0, layout.appsTop, -0.02f};
    links.Apps = &apps;
    // The tables stand at 2.7 and -2.7, half an entry plus 0.3 each way, which leaves 0.6 between
    // the columns. Their outer edges at 5.1 fit the landscape form's half width of 5.6.
    if (hasSideTable) {
        GameObject& common = apps.CreateChild("CommonAppsTable");
        common.transform.localPosition = {entrySize.x / 2 + 0.3f, 0, 0};
        GameObject& side = apps.CreateChild("SideAppsTable");
        side.transform.localPosition = {-entrySize.x / 2 - 0.3f, 0, 0};
        auto& hack = form.AddComponent<Promo::HorizontalLayoutHack>();
        hack.CommonAppsTable = &common;
        hack.SideAppsTable = &side;
        links.AppsContainer = &common;
    } else {
        // With a single column the rows hang directly under Apps.
        links.AppsContainer = &apps;
    }

    GameObject& loading = form.CreateChild("LoadingAnimation");
    // The same place as the NoConnection text below, so the two are meant to take turns there.
    loading.transform.localPosition = {0, layout.appsTop - 1.6f, -0.03f};
    auto& spinner = loading.AddComponent<Promo::LoadingAnimation>();
    GameObject& outer = loading.CreateChild("OuterCircle");
    outer.AddComponent<SpriteRenderer>(ArcSprite(96, 9)).size = {1.1f, 1.1f};
    GameObject& inner = loading.CreateChild("InnerCircle");
    inner.AddComponent<SpriteRenderer>(ArcSprite(64, 8)).size = {0.68f, 0.68f};
    // Half a turn puts the two rings' gaps on opposite sides at the start.
    inner.transform.localRotationDegrees = 180;
    spinner.OuterCircle = &outer;
    spinner.InnerCircle = &inner;
    links.LoadingAnimation = &loading;

    GameObject& noConnection = form.CreateChild("NoConnection");
    noConnection.transform.localPosition = {0, layout.appsTop - 1.6f, -0.03f};
    LettrixScreens::AddLabel(noConnection, "Text", u"Нет связи с сервером.\nПопробуйте открыть позже.", 0.34f, {},
                             {4.8f, 1.2f}, Art::ink)
        .wraps = true;
    // Hidden from the start; the CrossLinks component receives the object through the field below.
    noConnection.SetActive(false);
    links.NoConnection = &noConnection;

    GameObject& bannerApps = form.CreateChild("BannerApps");
    bannerApps.transform.localPosition = {0, layout.bannerY, -0.02f};
    links.BannerApps = &bannerApps;
    GameObject& banner = bannerApps.CreateChild("BannerPanel");
    auto& bannerPanel = banner.AddComponent<Promo::BannerPanel>();
    // The picture is placed by its lower left corner, so half the size is taken off to centre it
    // on the hit box, which is placed by the panel's own position.
    bannerPanel.image = &AddPicture(banner, "Image", {-bannerSize.x / 2, -bannerSize.y / 2, 0}, bannerSize);
    banner.AddComponent<HitBox>(bannerSize);
    Promo::BannerPanel* bannerSelf = &bannerPanel;
    banner.AddComponent<Button>().OnClick([bannerSelf] { bannerSelf->OpenLink(); });
    links.BannerPanel = &bannerPanel;
    TextLabel& adsLabel = LettrixScreens::AddLabel(bannerApps, "AdsLabel", u"реклама", 0.17f,
                                                   {bannerSize.x / 2 - 0.45f, -bannerSize.y / 2 - 0.16f, -0.01f},
                                                   {0.9f, 0.24f}, Art::ink.WithAlpha(0.7f));
    // Hidden until there is a banner to label; the component gets the label's object, not the
    // text.
    adsLabel.Owner().SetActive(false);
    links.AdsLabel = &adsLabel.Owner();

    GameObject& bar = form.CreateChild("ButtonsBar");
    bar.transform.localPosition = {0, layout.barY, -0.02f};
    Promo::CrossLinks* panelSelf = &links;
    auto& buttons = bar.AddComponent<Promo::ButtonsBar>();
    buttons.facebookButton = &AddMenuButton(
        world, bar, "Facebook", u"Facebook", {-1.25f, 0, 0}, {2.3f, 0.62f},
        [panelSelf] { panelSelf->PushFacebookButton(); }, 0.26f);
    buttons.twitterButton = &AddMenuButton(
        world, bar, "Twitter", u"Twitter", {1.25f, 0, 0}, {2.3f, 0.62f},
        [panelSelf] { panelSelf->PushTwitterButton(); }, 0.26f);
    GameObject& close = AddMenuButton(
        world, form, "Close", u"Закрыть", {0, -layout.size.y / 2 + 0.55f, -0.02f}, {2.4f, 0.66f},
        [self] { self->SetActive(false); }, 0.28f);
    ClosedByBackWith(form, close);
    return form;
}

// Builds the window for one promoted app. Its texts start empty: the title, the promo text and the
// button's caption are handed to PushPanel, which fills them.
GameObject& BuildPushPanel(World& world, GameObject& parent) {
    constexpr Vector2 size{5.2f, 4.4f};
    GameObject& panel = AddWindow(parent, "PushPanel", {menuCentreX, 2.6f, pushZ}, size, u"");
    LettrixScreens::AddShade(panel);
    auto& push = panel.AddComponent<Promo::PushPanel>();
    // The window's own title serves as the app's name, so long names must shrink to fit. Without a
    // child named "Title" the name field is simply not set.
    if (GameObject* title = panel.FindChild("Title")) {
        push.AppName = title->GetComponent<TextLabel>();
        push.AppName->shrinksToFit = true;
    }
    push.AppIcon = &AddPicture(panel, "Icon", {-size.x / 2 + 0.3f, -0.55f, -0.02f}, {1.5f, 1.5f});
    TextLabel& promo = AddLeftLabel(panel, "Promo", 0.27f, {0.9f, 0.2f, -0.02f}, {2.7f, 1.6f}, false);
    push.AppPromoText = &promo;
    Promo::PushPanel* self = &push;
    GameObject& open = AddMenuButton(
        world, panel, "Open", u"", {-1.25f, -1.55f, -0.02f}, {2.3f, 0.7f}, [self] { self->OpenLink(); }, 0.28f);
    if (GameObject* caption = open.FindChild("Caption")) push.ButtonText = caption->GetComponent<TextLabel>();
    // This button closes through PushPanel's CloseWindow, unlike the Back key, which hides the
    // panel directly.
    GameObject& later = AddMenuButton(
        world, panel, "Later", u"Не сейчас", {1.25f, -1.55f, -0.02f}, {2.3f, 0.7f}, [self] { self->CloseWindow(); },
        0.28f);
    (void)later;
    panel.AddComponent<ClosedByBack>();  // the Back key hides it at once
    return panel;
}

// Turns the coin's face every 12.8 s at the animation's speed (fast after a tap); between
// turns nothing moves, so the menu's frame loop may rest.
class CoinSpin : public Component {
public:
    // Must be set before Run first tests it: a null ends the loop, and only the next enabling
    // starts another.
    Animator* animator = nullptr;
    void OnEnable() override { StartTask(Run()); }

private:
    // Must equal the length of the "Spin" clip in BuildCoin, or the waits no longer match the
    // turns.
    static constexpr double turnSeconds = 0.8;
    static constexpr double restSeconds = 12;
    Task Run() {
        while (animator != nullptr) {
            // Read anew on each round, so a change of speed takes effect after the current wait.
            const float speed = animator->speed;
            // A stopped animator is looked at four times a second. The check also keeps the
            // division below away from zero.
            if (speed <= 0) {
                co_await WaitForSeconds{0.25};
                continue;
            }
            // The coin's showing and hiding run on the same animator, so a turn is not started
            // over them.
            if (!animator->IsPlaying("CoinHide") && !animator->IsPlaying("CoinShow")) animator->Play("Spin");
            const double turn = turnSeconds / speed;
            // At speed 1 the wait is 0.8 + 12 = 12.8 seconds. At speed 5 it is 0.16 seconds
            // without rest, so the turns follow each other directly.
            co_await WaitForSeconds{speed > 1.0f ? turn : turn + restSeconds};
        }
    }
};

// Builds the coin with its clips, its tap action and the component that keeps it turning. The
// picture and its caption hang on the child "Face", which "Spin" squeezes in width, while showing
// and hiding scale the whole coin; the two kinds of clip therefore never write the same object's
// scale.
GameObject& BuildCoin(GameObject& parent, const std::string& storeLink) {
    GameObject& coinObject = parent.CreateChild("ZentrikCoin");
    coinObject.transform.localPosition = {menuCentreX + 2.35f, 6.95f, -0.5f};
    GameObject& face = coinObject.CreateChild("Face");
    face.AddComponent<SpriteRenderer>(CoinSprite()).size = {0.95f, 0.95f};
    LettrixScreens::AddLabel(face, "Mark", u"игры", 0.22f, {0, 0, -0.01f}, {0.8f, 0.4f}, Art::ink, true);
    coinObject.AddComponent<HitBox>(Vector2{1.0f, 1.0f});
    Animator& animator = coinObject.AddComponent<Animator>();
    // One turn of the face; CoinSpin plays it again and again, with speed 5 fast.
    animator.AddClip(LettrixScreens::Clip(
        "Spin", 0.8f,
        {{"Face", AnimatedProperty::ScaleX, {{0, 1, Ease::EaseInOut}, {0.4f, -1, Ease::EaseInOut}, {0.8f, 1}}}}));
    AnimationClip show =
        LettrixScreens::Clip("CoinShow", 0.25f, {{"", AnimatedProperty::Scale, {{0, 0, Ease::EaseOut}, {0.25f, 1}}}});
    animator.AddClip(std::move(show));
    animator.AddClip(LettrixScreens::Clip("CoinHide", 0.2f, {{"", AnimatedProperty::Scale, {{0, 1}, {0.2f, 0}}}}));
    // The triggers lead to clips by name, and CoinSpin asks for the same names, so renaming a clip
    // means changing both places.
    animator.MapTrigger("show", "CoinShow");
    animator.MapTrigger("hide", "CoinHide");
    animator.defaultClip = "Spin";
    Promo::Coin& coin = coinObject.AddComponent<Promo::Coin>();
    coin.animator = &animator;
    coin.storeLink = storeLink;
    coinObject.AddComponent<CoinSpin>().animator = &animator;
    Promo::Coin* self = &coin;
    coinObject.AddComponent<Button>().OnClick([self] { self->OpenCrosslinksPanel(); });
    return coinObject;
}

}  // namespace

// Builds the promo objects and links them to the controller. The settings and the server address
// are read first, because the components below are given values from them.
void BuildPromo(World& world, ClientLogic& client) {
    Promo::CrossPromoSettingsSO settings = Promo::ShippedCrossPromoSettings();
    const Services& services = world.GetServices();
    // The configuration folder is preferred, and the data folder is read only when there is none.
    const ServerAddress server =
        ReadServerAddress(services.configFolder != nullptr ? services.configFolder : services.dataFolder);
    // A server address in the shipped settings wins; an empty one is replaced by the game server's
    // web address with a slash added.
    if (settings.serverURL.empty()) settings.serverURL = server.webAddress + "/";
    LettrixShell::SetMakerWebAddress(server.webAddress);

    GameObject& root = world.CreateObject("Crosspromo");
    root.AddComponent<Promo::Initialise>().settings = settings;
    BuildCoin(root, LettrixShell::ShippedMakerAddresses().makerStorePage);

    auto& container = root.AddComponent<Promo::CrosslinksContainer>();
    // At a height of 10.6 the half is 5.3, so the close button lands at -4.75, below the bar of
    // links at -3.85.
    container.CrossLinksVertical =
        &BuildCrossLinksForm(world, root, {"CrossLinksVertical", {5.8f, 10.6f}, 3.7f, -2.75f, -3.85f}, false);
    // The same heights as the upright form, but 11.2 wide to hold the two columns.
    container.CrossLinksHorizontal =
        &BuildCrossLinksForm(world, root, {"CrossLinksHorizontal", {11.2f, 10.6f}, 3.7f, -2.75f, -3.85f}, true);

    GameObject& pushPanel = BuildPushPanel(world, root);
    auto& pushDownloader = root.AddComponent<Promo::PushCampaignsXMLDownloader>();
    auto& campaigns = root.AddComponent<Promo::PushCampaigns>();
    campaigns.pushCampaignsXMLDownloader = &pushDownloader;
    // The campaigns need both the object, for showing it, and the component on it, for filling it,
    // so both fields must refer to the same panel.
    campaigns.pushPanel = &pushPanel;
    campaigns.pushPanelScript = pushPanel.GetComponent<Promo::PushPanel>();

    client.crospromoV = *container.CrossLinksVertical;
    client.crospromoPush = pushPanel;

    // The menu's banner at the bottom of the screen; the panels over it hide it while open.
    AdMobWrapper::HouseAdNetwork::Get().SetServer(server.webAddress);
    // Made after the ad network has its server address, so the address is in place before the
    // preloading component exists. It is an object of its own, outside the "Crosspromo" root.
    GameObject& banner = world.CreateObject("AdMobBanner");
    banner.AddComponent<AdMobWrapper::AdMobPreload>();
    banner.AddComponent<AdMobWrapper::AdMobBanner>();
    client.banner = banner;
    // Both forms get the component; the push panel is left without it.
    for (GameObject* form : {container.CrossLinksVertical, container.CrossLinksHorizontal})
        form->AddComponent<AdMobWrapper::adsHide>();
}

}  // namespace LettrixClient
