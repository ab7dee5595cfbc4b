// The push panel: once per run of the app, the first campaign of the push feed that its show
// rules allow comes up over the menu; closing it flies it into the coin.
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

class PushPanel : public ::Platform::Component {
public:
    ::Platform::SpriteRenderer* AppIcon = nullptr;
    ::Platform::TextLabel* AppName = nullptr;
    ::Platform::TextLabel* AppPromoText = nullptr;
    ::Platform::TextLabel* ButtonText = nullptr;
    std::string PushCampaignId, ButtonURL;
    bool btnPress = false;

    void Start() override;
    void Update() override;

    // Opens the campaign's address, reports the transition and hides the panel at once.
    void OpenLink();
    // Starts the closing flight.
    void CloseWindow();
    bool IsClosing() const { return isClosing_; }

private:
    ::Platform::Task GoHomeAndDie();
    bool isClosing_ = false;
};

class PushCampaigns : public ::Platform::Component {
public:
    std::vector<PushCampaign> CurrentPushCampaigns;
    PushCampaignsXMLDownloader* pushCampaignsXMLDownloader = nullptr;
    PushPanel* pushPanelScript = nullptr;
    ::Platform::GameObject* pushPanel = nullptr;

    void Start() override;

private:
    void OnCampaigns(const ::Platform::XmlDocument& document);
    std::uint64_t listenerId_ = 0;
};

}  // namespace Crosspromo
