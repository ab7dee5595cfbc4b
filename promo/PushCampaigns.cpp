/*
 * Brings up at most one campaign per launch and runs the panel that shows it. PushCampaigns
 * subscribes to the feed, starts the download and, when the document arrives, copies the first
 * permitted campaign into PushPanel before activating it. The panel reports itself shown and then
 * ends in one of two ways: OpenLink hides it at once, while CloseWindow runs a task that shrinks
 * it over several frames. Main holds the state shared by both: the launch flag and the coin the
 * panel flies to.
 */
#include "promo/PushCampaigns.h"

#include "promo/Coin.h"
#include "promo/Main.h"
#include "promo/PictureDownload.h"
#include "promo/PushCampaignRules.h"
#include "promo/Reports.h"
#include "promo/XMLParser.h"

#include "shell/OpenLink.h"

#include "engine/Utf.h"

#include "platform/SettingsStore.h"
#include "platform/World.h"

namespace Crosspromo {
namespace {

constexpr int flightFrames = 20;  // t from 0 to 1 in steps of 0.05
constexpr float shrinkPerFrame = 0.05f;

}  // namespace

// Reads PushCampaignId at this moment, which is why OnCampaigns fills it in before activating the
// panel.
void PushPanel::Start() {
    Reports::ReportPushMessageShowed(GetWorld(), PushCampaignId);
}

void PushPanel::Update() {
    if (!Main::useEscapeBtn || btnPress || !GetWorld().GetInput().IsBackPressed()) return;
    // Latched, so a back press seen on several frames starts one close.
    btnPress = true;
    CloseWindow();
}

void PushPanel::OpenLink() {
    LettrixShell::OpenLink(GetWorld(), ButtonURL);
    Reports::ReportPushMessageTransition(GetWorld(), PushCampaignId);
    Owner().SetActive(false);
}

void PushPanel::CloseWindow() {
    // A second flight would take the half-shrunk transform as its start and put that back at the
    // end.
    if (isClosing_) return;
    StartTask(GoHomeAndDie());
}

::Platform::Task PushPanel::GoHomeAndDie() {
    isClosing_ = true;
    ::Platform::Transform& transform = Owner().transform;
    // A copy, used to restore the panel after the flight.
    const ::Platform::Transform start = transform;
    const bool hasCoin = Main::ZentrikCoin != nullptr;
    const ::Platform::Vector2 from{start.localPosition.x, start.localPosition.y};
    const ::Platform::Vector2 distance{Main::ZentrikCoinScreenPosition.x - from.x,
                                       Main::ZentrikCoinScreenPosition.y - from.y};
    for (int step = 0; step <= flightFrames; ++step) {
        const float t = static_cast<float>(step) / flightFrames;
        if (hasCoin) {
            // Worked out from the start, not added up: from x 100 with a distance of -60, step 10
            // gives t 0.5 and x 70. Without a coin the panel shrinks where it is.
            transform.localPosition.x = from.x + t * distance.x;
            transform.localPosition.y = from.y + t * distance.y;
        }
        transform.localScale.x -= shrinkPerFrame;
        transform.localScale.y -= shrinkPerFrame;
        co_await ::Platform::NextFrame{};
    }
    // Read again, since the coin may have changed during the frames awaited.
    if (hasCoin && Main::ZentrikCoin != nullptr) Main::ZentrikCoin->CurrentState = CoinState::QuickTurn;
    isClosing_ = false;
    // Put back, so a panel shown again (another screen's) starts whole and in its place.
    transform = start;
    Owner().SetActive(false);
}

void PushCampaigns::Start() {
    if (!Main::enabled || Main::ShowedInThisLaunch || pushCampaignsXMLDownloader == nullptr) return;
    // Subscribed before the download is asked for, so the answer cannot arrive unheard.
    listenerId_ = pushCampaignsXMLDownloader->OnPushCampaignsXMLDownloaded.Subscribe(
        [this](const ::Platform::XmlDocument& document) { OnCampaigns(document); });
    pushCampaignsXMLDownloader->DownloadPushCampaignsXml();
}

void PushCampaigns::OnCampaigns(const ::Platform::XmlDocument& document) {
    Debugger::Log("Загружен PushCampaigns XML:" + document.OuterXml());
    // One document is enough; a later one must not bring up a second campaign.
    pushCampaignsXMLDownloader->OnPushCampaignsXMLDownloaded.Unsubscribe(listenerId_);
    auto campaigns = XMLParser::ParsePushCampaignXML(document);
    ::Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    // Leaves before the launch flag is set, so an unusable feed does not use up this launch's
    // showing.
    if (!campaigns || settings == nullptr) return;
    CurrentPushCampaigns = std::move(*campaigns);
    const std::tm now = GetWorld().LocalDateTime();
    for (const PushCampaign& campaign : CurrentPushCampaigns) {
        // A yes also counts the showing, so the loop must stop at the first one; otherwise later
        // campaigns would lose showings nobody saw.
        if (!isPassibleToShow(campaign, *settings, now)) continue;
        Main::ShowedInThisLaunch = true;
        if (pushPanelScript != nullptr) {
            const auto text = [](const std::string& utf8) { return LettrixGame::Utf8ToUtf16(utf8).value_or(u""); };
            if (pushPanelScript->AppName != nullptr) pushPanelScript->AppName->text = text(campaign.AppName);
            if (pushPanelScript->ButtonText != nullptr) pushPanelScript->ButtonText->text = text(campaign.ButtonText);
            if (pushPanelScript->AppPromoText != nullptr)
                pushPanelScript->AppPromoText->text = text(campaign.PromoText);
            pushPanelScript->ButtonURL = campaign.ButtonURL;
            pushPanelScript->PushCampaignId = campaign.PushCampaignId;
        }
        if (pushPanel != nullptr) pushPanel->SetActive(true);
        if (pushPanelScript != nullptr)
            pushPanelScript->StartTask(ShowPicture(GetWorld(), campaign.ImageURL, pushPanelScript->AppIcon));
        break;
    }
}

}  // namespace Crosspromo
