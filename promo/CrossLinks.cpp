/*
 * Fills the cross-links panel from two feeds and empties it again when it closes. OnEnable resets
 * the panel, subscribes to the downloaders and starts both downloads; the replies come back later
 * through OnCrossLinks, OnCrossLinksFailed and OnBanner, which unsubscribe first so that one
 * opening is filled once. Pictures arrive later still, as tasks of the entries and of the banner.
 * Every way of closing here goes through ClosePanel, which deactivates the object and leaves the
 * clearing to OnDisable. Main holds what the panel shares with the rest of the module: the coin,
 * the button flags and the social links.
 */
#include "promo/CrossLinks.h"

#include "promo/Coin.h"
#include "promo/Main.h"
#include "promo/PictureDownload.h"
#include "promo/Reports.h"
#include "promo/XMLParser.h"

#include "shell/OpenLink.h"

#include "engine/Utf.h"

#include "platform/SpriteRenderer.h"
#include "platform/World.h"

namespace Crosspromo {
namespace {

// Text that cannot be converted becomes an empty string, so one bad name leaves a blank label and
// the rest of the list still fills.
std::u16string Text(const std::string& utf8) {
    return LettrixGame::Utf8ToUtf16(utf8).value_or(u"");
}

void Show(::Platform::GameObject* object, bool isShown) {
    if (object != nullptr) object->SetActive(isShown);
}

}  // namespace

void CrossLinksAppPanel::OpenLink() {
    Reports::ReportCrossLnikTransition(GetWorld(), BundleName);
    LettrixShell::OpenLink(GetWorld(), ButtonURL);
}

void BannerPanel::OpenLink() {
    if (ButtonURL.empty()) return;  // no banner has come
    Reports::ReportBannerTransition(GetWorld(), BundleName);
    LettrixShell::OpenLink(GetWorld(), ButtonURL);
}

// The flags are read at each enabling, so Main::Apply has to run before it; until then both flags
// are true and both buttons show.
void ButtonsBar::OnEnable() {
    Show(twitterButton, Main::twitterButton);
    Show(facebookButton, Main::facebookButton);
}

void CrosslinksContainer::Awake() {
    Main::CrosslinksHorizontal = CrossLinksHorizontal;
    Main::CrosslinksVertical = CrossLinksVertical;
}

// A pointer is cleared only while it still names this container's own object. If another
// container's Awake has already replaced it, the newer one stays registered.
void CrosslinksContainer::OnDestroy() {
    if (Main::CrosslinksHorizontal == CrossLinksHorizontal) Main::CrosslinksHorizontal = nullptr;
    if (Main::CrosslinksVertical == CrossLinksVertical) Main::CrosslinksVertical = nullptr;
}

void HorizontalLayoutHack::MoveTwoAppsToSideTable() {
    // Both entries move or none does: a list with a single app keeps it in the common table.
    if (CommonAppsTable == nullptr || SideAppsTable == nullptr || CommonAppsTable->ChildCount() < 2) return;
    for (int moved = 0; moved < 2; ++moved) {
        ::Platform::GameObject* entry = CommonAppsTable->Child(0);
        // The world position is read before the parent changes and set again after it, so the
        // entry does not jump. Child(0) is right in both rounds, because moving the first entry
        // out makes the second one first.
        const ::Platform::Vector3 at = entry->WorldPosition();
        entry->SetParent(SideAppsTable);
        entry->SetWorldPosition({at.x, at.y});
    }
}

void LoadingAnimation::Update() {
    const auto seconds = static_cast<float>(GetWorld().Time().deltaSeconds);
    // The speed is in degrees per second, scaled by the frame's length: a frame of 0.02 s turns
    // the outer circle by 2 degrees and the inner one by 1.6, at any frame rate.
    if (OuterCircle != nullptr) OuterCircle->transform.localRotationDegrees -= 100 * seconds;
    if (InnerCircle != nullptr) InnerCircle->transform.localRotationDegrees -= 80 * seconds;
}

void CrossLinks::OnEnable() {
    Show(LoadingAnimation, true);
    Show(NoConnection, false);
    btnPress = false;
    // Drops subscriptions left from an earlier opening; with two at once, a single reply would be
    // handled twice.
    StopListening();
    if (Main::ZentrikCoin != nullptr) Main::ZentrikCoin->HideCoin();
    if (crossLinksXMLDownloader != nullptr) {
        linksId_ = crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Subscribe(
            [this](const ::Platform::XmlDocument& document) { OnCrossLinks(document); });
        failedId_ = crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Subscribe([this] { OnCrossLinksFailed(); });
    }
    if (bannerXMLDownloader != nullptr)
        bannerId_ = bannerXMLDownloader->OnBannerXMLDownloaded.Subscribe(
            [this](const ::Platform::XmlDocument& document) { OnBanner(document); });
    // The downloads start only after the subscriptions above, so that no reply, not even an
    // immediate failure, can be raised before the panel listens.
    if (crossLinksXMLDownloader != nullptr) crossLinksXMLDownloader->DownloadCrossLinksXml();
    if (bannerXMLDownloader != nullptr) bannerXMLDownloader->DownloadBannerXml();
}

void CrossLinks::Update() {
    // btnPress lets the back button close the panel once per opening; OnEnable sets it back.
    if (!Main::useEscapeBtn || btnPress || !GetWorld().GetInput().IsBackPressed()) return;
    btnPress = true;
    ClosePanel();
}

// Undoes what one opening has put in: listeners, list entries, banner data and the hidden coin.
// CurrentCrossLinks and CurrentBanner keep their last contents until the next usable reply
// replaces them.
void CrossLinks::OnDisable() {
    StopListening();
    // The entries made for this opening go; the next opening makes them anew.
    for (::Platform::GameObject* holder : {Apps, BannerApps}) {
        if (holder == nullptr) continue;
        // The entries are collected first and destroyed afterwards, so the subtree does not change
        // while it is being walked.
        std::vector<::Platform::GameObject*> entries;
        holder->ForEachInSubtree([&entries](::Platform::GameObject& object) {
            if (object.GetComponent<CrossLinksAppPanel>() != nullptr) entries.push_back(&object);
        });
        for (::Platform::GameObject* entry : entries) {
            // Deactivated first, so the entry is out of sight even where there is no world left to
            // destroy it.
            entry->SetActive(false);
            if (::Platform::World* world = GetWorldOrNull()) world->Destroy(*entry);
        }
    }
    if (BannerPanel != nullptr) {
        // With an empty address BannerPanel::OpenLink does nothing, so a tap cannot open the
        // previous banner before the new one has come.
        BannerPanel->ButtonURL.clear();
        BannerPanel->BundleName.clear();
        if (BannerPanel->image != nullptr) {
            BannerPanel->image->sprite.reset();
            BannerPanel->image->color = ::Platform::Color::Hex(0xFFFFFF).WithAlpha(0);  // no solid box instead
        }
    }
    Show(AdsLabel, false);
    if (Main::ZentrikCoin != nullptr) Main::ZentrikCoin->ShowCoin();
}

// Runs from both OnEnable and OnDisable, so the ids may be still 0 or already unsubscribed by a
// reply. Unsubscribe has to accept such ids.
void CrossLinks::StopListening() {
    if (crossLinksXMLDownloader != nullptr) {
        crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Unsubscribe(linksId_);
        crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Unsubscribe(failedId_);
    }
    if (bannerXMLDownloader != nullptr) bannerXMLDownloader->OnBannerXMLDownloaded.Unsubscribe(bannerId_);
}

// Makes one entry per link, then lays them out. The downloader needs no null check here, because
// this handler is reached only through a subscription made on it.
void CrossLinks::OnCrossLinks(const ::Platform::XmlDocument& document) {
    Debugger::Log("Загружен CrossLinks XML:" + document.OuterXml());
    Show(LoadingAnimation, false);
    crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Unsubscribe(linksId_);
    crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Unsubscribe(failedId_);
    auto links = XMLParser::ParseCrossLinksXML(document);
    if (!links) return;  // an unusable reply shows nothing
    CurrentCrossLinks = std::move(*links);
    if (AppsContainer == nullptr || !AppPanel) return;
    for (const CrossLink& link : CurrentCrossLinks) {
        ::Platform::GameObject& entry = GetWorld().Instantiate(AppPanel, AppsContainer);
        auto* panel = entry.GetComponent<CrossLinksAppPanel>();
        if (panel == nullptr) continue;
        if (panel->AppName != nullptr) panel->AppName->text = Text(link.AppName);
        if (panel->AppPromoText != nullptr) panel->AppPromoText->text = Text(link.PromoText);
        panel->BundleName = link.BundleName;
        panel->ButtonURL = link.ButtonURL;
        // The task belongs to the entry's own component, so closing the panel ends the download
        // together with the entry. The layout below does not wait for the pictures.
        panel->StartTask(ShowPicture(GetWorld(), link.ImageURL, panel->AppIcon));
    }
    // The landscape form is told by its object's name, so renaming the object switches the side
    // table off. With five links, the common table is laid out with five, two move to the side,
    // and the common table is laid out again to close the gap, leaving three. Without the
    // HorizontalLayoutHack component the form gets the plain layout below.
    if (Owner().name == "CrossLinksHorizontal") {
        if (auto* hack = Owner().GetComponent<HorizontalLayoutHack>()) {
            if (arrange && hack->CommonAppsTable != nullptr) arrange(*hack->CommonAppsTable);
            hack->MoveTwoAppsToSideTable();
            if (arrange && hack->SideAppsTable != nullptr) arrange(*hack->SideAppsTable);
            if (arrange && hack->CommonAppsTable != nullptr) arrange(*hack->CommonAppsTable);
            return;
        }
    }
    if (arrange) arrange(*AppsContainer);
}

// The list's failure alone brings up the note; a banner that fails to come changes nothing on the
// panel.
void CrossLinks::OnCrossLinksFailed() {
    crossLinksXMLDownloader->OnCrossLinksXMLDownloaded.Unsubscribe(linksId_);
    crossLinksXMLDownloader->OnCrossLinksXmlDownloadFailed.Unsubscribe(failedId_);
    Show(LoadingAnimation, false);
    Show(NoConnection, true);
}

void CrossLinks::OnBanner(const ::Platform::XmlDocument& document) {
    Debugger::Log("Загружен Banner XML:" + document.OuterXml());
    bannerXMLDownloader->OnBannerXMLDownloaded.Unsubscribe(bannerId_);
    auto banner = XMLParser::ParseBannerXML(document);
    // On an unusable reply the banner stays as OnDisable left it, and the ads label stays hidden.
    if (!banner) return;
    CurrentBanner = std::move(*banner);
    if (BannerPanel != nullptr) {
        // ShowPicture makes the image visible again once the picture is there; until then it keeps
        // the zero alpha set in OnDisable.
        BannerPanel->StartTask(ShowPicture(GetWorld(), CurrentBanner.ImageURL, BannerPanel->image));
        BannerPanel->ButtonURL = CurrentBanner.ButtonURL;
        BannerPanel->BundleName = CurrentBanner.BundleName;
    }
    Show(AdsLabel, true);
}

void CrossLinks::ClosePanel() {
    Owner().SetActive(false);
}

void CrossLinks::PushTwitterButton() {
    // The panel closes before the link opens, so the user comes back to the screen beneath it.
    ClosePanel();
    LettrixShell::OpenLink(GetWorld(), Main::twitterLink);
}

void CrossLinks::PushFacebookButton() {
    ClosePanel();
    LettrixShell::OpenLink(GetWorld(), Main::facebookLink);
}

}  // namespace Crosspromo
