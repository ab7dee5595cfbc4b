// The cross-links panel: the maker's other apps (icon, name, promo text, a button each), a banner
// and two social buttons. Each time it opens it downloads both feeds anew and fills itself once
// from each reply; while the list has not come it shows a loading indicator, and without a
// connection the no-connection note.
#pragma once
#include "promo/FeedDownloaders.h"
#include "promo/PromoTypes.h"

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"

#include <string>
#include <vector>

namespace Platform {
class SpriteRenderer;
}

namespace Crosspromo {

// One entry of the list; its button calls OpenLink.
class CrossLinksAppPanel : public ::Platform::Component {
public:
    ::Platform::SpriteRenderer* AppIcon = nullptr;
    ::Platform::TextLabel* AppName = nullptr;
    ::Platform::TextLabel* AppPromoText = nullptr;
    std::string ButtonURL, BundleName;

    // Reports the transition towards the entry's app, then opens its address.
    void OpenLink();
};

class BannerPanel : public ::Platform::Component {
public:
    ::Platform::SpriteRenderer* image = nullptr;
    std::string ButtonURL, BundleName;

    void OpenLink();
};

class ButtonsBar : public ::Platform::Component {
public:
    ::Platform::GameObject* twitterButton = nullptr;
    ::Platform::GameObject* facebookButton = nullptr;
    void OnEnable() override;
};

// Hands the panel's two forms to the module's state.
class CrosslinksContainer : public ::Platform::Component {
public:
    ::Platform::GameObject* CrossLinksHorizontal = nullptr;
    ::Platform::GameObject* CrossLinksVertical = nullptr;
    void Awake() override;
    void OnDestroy() override;
};

// The landscape form's two tables: the first two entries go to the side.
class HorizontalLayoutHack : public ::Platform::Component {
public:
    ::Platform::GameObject* CommonAppsTable = nullptr;
    ::Platform::GameObject* SideAppsTable = nullptr;
    void MoveTwoAppsToSideTable();
};

class LoadingAnimation : public ::Platform::Component {
public:
    ::Platform::GameObject* OuterCircle = nullptr;
    ::Platform::GameObject* InnerCircle = nullptr;
    void Update() override;
    bool IsMoving() const override { return true; }
};

class CrossLinks : public ::Platform::Component {
public:
    std::vector<CrossLink> CurrentCrossLinks;
    CrossLinksXMLDownloader* crossLinksXMLDownloader = nullptr;
    BannerXMLDownloader* bannerXMLDownloader = nullptr;
    Banner CurrentBanner;
    ::Platform::GameObject* AppsContainer = nullptr;
    ::Platform::Template AppPanel;  // makes one entry, with its CrossLinksAppPanel
    Crosspromo::BannerPanel* BannerPanel = nullptr;
    ::Platform::GameObject* AdsLabel = nullptr;
    ::Platform::GameObject* LoadingAnimation = nullptr;
    ::Platform::GameObject* NoConnection = nullptr;
    ::Platform::GameObject* BannerApps = nullptr;
    ::Platform::GameObject* Apps = nullptr;
    bool btnPress = false;
    // Lays the entries of a container out from its top, one row each (the screen's choice).
    std::function<void(::Platform::GameObject& container)> arrange;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    void ClosePanel();
    void PushTwitterButton();
    void PushFacebookButton();

private:
    void OnCrossLinks(const ::Platform::XmlDocument& document);
    void OnCrossLinksFailed();
    void OnBanner(const ::Platform::XmlDocument& document);
    void StopListening();

    std::uint64_t linksId_ = 0, failedId_ = 0, bannerId_ = 0;
};

}  // namespace Crosspromo
