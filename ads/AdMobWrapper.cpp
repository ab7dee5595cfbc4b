/*
 * Loads the advertising settings once, then keeps interstitials, a rewarded video and banners
 * supplied with ads for the components that screens carry. Each component's Awake first attaches
 * the house network to its world and then loads the settings, because loads asked for without an
 * attached network are dropped. Most of the state is static and so shared by all components: the
 * settings, the interstitial slots with counters and handler ids under the same index, and the
 * flags set by network callbacks. The rewarded video's Update turns its flags into events for the
 * game. Nothing is shown while the settings have advertising off.
 */
#include "ads/AdMobWrapper.h"

#include "engine/ContentFiles.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace AdMobWrapper {
namespace {

// The ad network's published Android test units.
std::string TestUnit(AdType type) {
    switch (type) {
        case AdType::Banner: return testBannerUnit;
        case AdType::Interstitial: return testInterstitialUnit;
        case AdType::RewardVideo: return testRewardVideoUnit;
        case AdType::appId: break;
    }
    return {};
}

// An index outside the list gives an empty id. The sign is tested before the cast, which would
// turn -1 into a huge number.
std::string Entry(const std::vector<std::string>& ids, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < ids.size() ? ids[static_cast<std::size_t>(id)] : std::string();
}

void Log(std::string_view line) {
    Platform::Log::Info(line);
}

// Has to come before LoadDataFromFile in an Awake: the preloading there ends in
// HouseAdNetwork::Load, which drops requests while no runner is attached, and DataLoaded would
// keep them from being made again.
void AttachNetwork(Platform::Component& component) {
    HouseAdNetwork::Get().Attach(component.GetWorld());
}

// Handlers of one slot's interstitial.
struct SlotHandlers {
    Platform::Notification<>::Id opening = 0, loaded = 0, closed = 0, failed = 0, leaving = 0;
};
// Runs parallel to InterstitialAds: entry n holds the ids of the handlers that Subscribe put on
// the ad first made for slot n.
std::vector<SlotHandlers>& Handlers() {
    static std::vector<SlotHandlers> handlers;
    return handlers;
}

struct VideoHandlers {
    Platform::Notification<>::Id loaded = 0, failed = 0, closed = 0, rewarded = 0, leaving = 0;
};
VideoHandlers& VideoHandlerIds() {
    static VideoHandlers handlers;
    return handlers;
}

}  // namespace

AdSize SizeOf(BannerSize size) {
    switch (size) {
        case BannerSize::Banner: return {320, 50};
        case BannerSize::MediumRectangle: return {300, 250};
        case BannerSize::IABBaner: return {468, 60};
        case BannerSize::Leaderboard: return {728, 90};
        // The third value marks a strip drawn across the camera's whole width, where the 320 is
        // not used.
        case BannerSize::SmartBanner: return {320, 50, true};
    }
    return {320, 50};
}

void AdMobWrapper::LoadDataFromFile() {
    if (DataLoaded) return;
    const auto text = LettrixGame::ReadContentFile(LettrixGame::ContentPath("adMobSerializedData"));
    if (!text) Platform::Log::Warning("[ENG] adMobSerializedData cannot be read; the defaults are used");
    // An unreadable file does not turn advertising off: the default record is enabled and has one
    // empty id per list, so one interstitial slot is still made.
    LoadData(text ? ParseAdMobData(*text) : AdMobData{});
}

void AdMobWrapper::LoadData(const AdMobData& data) {
    if (DataLoaded) return;
    adMobData = data;
    if (adMobData.Enabled) {
        rating = adMobData.rating;
        childContent = adMobData.childContent;
        if (!adMobData.houseAdServer.empty()) HouseAdNetwork::Get().SetServer(adMobData.houseAdServer);
        AdMobsInterstitial::appId = adMobData.appId.empty() ? std::string() : adMobData.appId.back();
        AdMobsInterstitial::InterstitialAds.clear();
        // One slot and one counter for each Android interstitial id. This holds in TestMode too,
        // where every slot then gets the same test unit.
        AdMobsInterstitial::InterstitialAds.resize(adMobData.AndroidInterstitialId.size());
        AdMobsInterstitial::InterstitialShowCounter.assign(adMobData.AndroidInterstitialId.size(), 0);
        // Set before Preload, which returns at once while this pointer is null.
        AdMobRewardVideo::rewardBasedVideo = &RewardBasedVideoAd::Instance();
        AdMobsInterstitial::PreloadInterstitials();
        AdMobRewardVideo::Preload();
    }
    // Set with advertising off as well, so later calls change nothing until Reset.
    DataLoaded = true;
}

std::string AdMobWrapper::GetAdId(AdType type, int id) {
    if (adMobData.TestMode) return TestUnit(type);
    switch (type) {
        case AdType::Banner: return Entry(adMobData.AndroidBannersId, id);
        case AdType::Interstitial: return Entry(adMobData.AndroidInterstitialId, id);
        case AdType::RewardVideo: return Entry(adMobData.AndroidRewardVideoId, id);
        case AdType::appId: break;
    }
    return {};
}

// The rating and childContent values are copied from the settings by LoadData; a request made
// earlier would carry an empty rating and false.
AdRequest AdMobWrapper::createAdRequest() {
    Log("[ENG] rating: " + rating);
    Log(std::string("[ENG] childContent: ") + (childContent ? "True" : "False"));
    AdRequest request;
    request.keywords.push_back("game");
    request.tagForChildDirectedTreatment = childContent;
    request.extras["max_ad_content_rating"] = rating;
    return request;
}

void AdMobWrapper::Reset() {
    DataLoaded = false;
    adMobData = AdMobData{};
    rating.clear();
    childContent = false;
    AdMobsInterstitial::appId.clear();
    // Destroying the ads also silences loads still on their way to them, since each ad's callback
    // first checks that its ad is alive.
    AdMobsInterstitial::InterstitialAds.clear();
    AdMobsInterstitial::InterstitialShowCounter.clear();
    AdMobsInterstitial::IsClosed = AdMobsInterstitial::IsAdOpening = AdMobsInterstitial::IsAdFailedToLoad = false;
    AdMobsInterstitial::IsAdLoaded = AdMobsInterstitial::IsAdLeavingApplication = false;
    Handlers().clear();
    AdMobRewardVideo::rewardBasedVideo = nullptr;
    AdMobRewardVideo::Rewarded = AdMobRewardVideo::Closed = AdMobRewardVideo::Ready = AdMobRewardVideo::Leaving = false;
    AdMobRewardVideo::onAdRewarded.Clear();
    AdMobRewardVideo::onAdReady.Clear();
    AdMobRewardVideo::onAdClosed.Clear();
    AdMobRewardVideo::onAdLeavingApplication.Clear();
    VideoHandlerIds() = {};
    // Clears the rewarded video's own handlers too and makes its pending load stale.
    HouseAdNetwork::Get().Reset();
}

void AdMobsInterstitial::PreloadInterstitials() {
    Handlers().assign(InterstitialAds.size(), {});
    for (std::size_t slot = 0; slot < InterstitialAds.size(); ++slot) {
        // The slot is filled before Subscribe runs, because Subscribe finds the index for the
        // handler ids by comparing the ad's address with each slot. Handlers is sized before the
        // loop for the same reason.
        InterstitialAds[slot] =
            std::make_unique<InterstitialAd>(AdMobWrapper::GetAdId(AdType::Interstitial, static_cast<int>(slot)));
        Subscribe(*InterstitialAds[slot]);
        InterstitialAds[slot]->LoadAd(AdMobWrapper::createAdRequest());
    }
}

// The handlers capture nothing and set static flags, so a flag tells that some slot's ad was
// loaded, opened or closed, but not which slot.
void AdMobsInterstitial::Subscribe(InterstitialAd& ad) {
    if (!AdMobWrapper::adMobData.Enabled) {
        Log("[ENG][SubscribeToEvents] AdMobData is disabled");
        return;
    }
    Log("[ENG][SubscribeToEvents] AdMobData is enabled");
    SlotHandlers ids;
    ids.opening = ad.OnAdOpening.Subscribe([] {
        Log("[Eng] Ad is opening");
        IsAdOpening = true;
    });
    ids.loaded = ad.OnAdLoaded.Subscribe([] {
        Log("[Eng] Ad is loaded");
        IsAdLoaded = true;
    });
    ids.closed = ad.OnAdClosed.Subscribe([] {
        Log("[Eng] Ad is closed");
        IsClosed = true;
    });
    ids.failed = ad.OnAdFailedToLoad.Subscribe([] {
        Log("[Eng] Ad is failed to load");
        IsAdFailedToLoad = true;
        Unsubscribe();
    });
    ids.leaving = ad.OnAdLeavingApplication.Subscribe([] {
        Log("[Eng] Ad is leaving application");
        IsAdLeavingApplication = true;
        Unsubscribe();
    });
    for (std::size_t slot = 0; slot < InterstitialAds.size(); ++slot) {
        if (InterstitialAds[slot].get() == &ad) Handlers()[slot] = ids;
    }
}

// The opening, loaded and closed handlers go from every slot; failed and leaving stay.
void AdMobsInterstitial::Unsubscribe() {
    if (!AdMobWrapper::adMobData.Enabled) {
        Log("[ENG][UnsubscribeToEvents] AdMobData is disabled");
        return;
    }
    Log("[ENG][UnsubscribeToEvents] AdMobData is enabled");
    for (std::size_t slot = 0; slot < InterstitialAds.size() && slot < Handlers().size(); ++slot) {
        if (!InterstitialAds[slot]) continue;
        InterstitialAds[slot]->OnAdOpening.Unsubscribe(Handlers()[slot].opening);
        InterstitialAds[slot]->OnAdLoaded.Unsubscribe(Handlers()[slot].loaded);
        InterstitialAds[slot]->OnAdClosed.Unsubscribe(Handlers()[slot].closed);
    }
}

void AdMobsInterstitial::ShowById(int Id) {
    if (!AdMobWrapper::adMobData.Enabled || Id < 0 || static_cast<std::size_t>(Id) >= InterstitialAds.size()) return;
    // A reference to the slot itself, so the assignment below refills it in place after the shown
    // ad has been moved out.
    std::unique_ptr<InterstitialAd>& ad = InterstitialAds[static_cast<std::size_t>(Id)];
    if (!ad || !ad->IsLoaded()) return;
    ad->Show();
    // The fresh one goes without handlers; the shown one stays alive until its window is done.
    static std::vector<std::unique_ptr<InterstitialAd>> shown;
    shown.push_back(std::move(ad));
    // At most eight shown ads are kept. A ninth pushes out the oldest, and a close reported to
    // that one afterwards is ignored.
    if (shown.size() > 8) shown.erase(shown.begin());
    ad = std::make_unique<InterstitialAd>(AdMobWrapper::GetAdId(AdType::Interstitial, Id));
    ad->LoadAd(AdMobWrapper::createAdRequest());
}

// The caller must have checked the slot against InterstitialShowCounter. The count goes up for
// each attempt, whether or not ShowById finds a loaded ad.
void AdMobsInterstitial::CountAndShow(int slot) {
    ++InterstitialShowCounter[static_cast<std::size_t>(slot)];
    ShowById(slot);
}

void AdMobsInterstitial::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

void AdMobsInterstitial::OnEnable() {
    if (!AdMobWrapper::adMobData.Enabled) return;
    const int slot = interstitialNumber;
    if (slot < 0 || static_cast<std::size_t>(slot) >= InterstitialShowCounter.size()) return;
    // The counters are static, so enabling any component with this slot number moves the same
    // count, whichever screen it is on.
    std::int32_t& counter = InterstitialShowCounter[static_cast<std::size_t>(slot)];
    switch (frequency) {
        case ShowFrequency::Always: CountAndShow(slot); break;
        case ShowFrequency::SingleTime:
            if (counter <= 0) CountAndShow(slot);
            break;
        case ShowFrequency::SpecifiedIntervals:
            // With an interval of 3 the counter reads 0, 1, 2, 3 on successive enables: 0 and 3
            // try to show, 1 and 2 only count. The lower bound of 1 prevents a remainder by zero.
            if (counter % std::max(interval, 1) == 0) CountAndShow(slot);
            else ++counter;
            break;
    }
}

// Subscribing after LoadAd misses nothing, because the network waits for the next frame before it
// answers a load.
void AdMobRewardVideo::Preload() {
    if (rewardBasedVideo == nullptr) return;
    rewardBasedVideo->LoadAd(AdRequest{}, AdMobWrapper::GetAdId(AdType::RewardVideo, RewardVideo0));
    Subscribe();
}

void AdMobRewardVideo::Subscribe() {
    VideoHandlers& ids = VideoHandlerIds();
    ids.loaded = rewardBasedVideo->OnAdLoaded.Subscribe([] { Ready = true; });
    // Preload subscribes again, so this set of handlers is taken off first. If the feed did not
    // come or has no video, the network's own waits keep these retries apart.
    ids.failed = rewardBasedVideo->OnAdFailedToLoad.Subscribe([] {
        Unsubscribe();
        Preload();
    });
    ids.closed = rewardBasedVideo->OnAdClosed.Subscribe([] { Closed = true; });
    ids.rewarded = rewardBasedVideo->OnAdRewarded.Subscribe([] { Rewarded = true; });
    ids.leaving = rewardBasedVideo->OnAdLeavingApplication.Subscribe([] { Leaving = true; });
}

void AdMobRewardVideo::Unsubscribe() {
    if (rewardBasedVideo == nullptr) return;
    const VideoHandlers& ids = VideoHandlerIds();
    rewardBasedVideo->OnAdLoaded.Unsubscribe(ids.loaded);
    rewardBasedVideo->OnAdFailedToLoad.Unsubscribe(ids.failed);
    rewardBasedVideo->OnAdClosed.Unsubscribe(ids.closed);
    rewardBasedVideo->OnAdRewarded.Unsubscribe(ids.rewarded);
    rewardBasedVideo->OnAdLeavingApplication.Unsubscribe(ids.leaving);
}

void AdMobRewardVideo::ShowRewardVideo() {
    if (AdMobWrapper::adMobData.Enabled && rewardBasedVideo != nullptr && rewardBasedVideo->IsLoaded())
        rewardBasedVideo->Show();
}

void AdMobRewardVideo::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

// Each flag is lowered before its event is raised, so a flag set again by a listener is kept for
// the next Update. When a reward and a close arrive together, the reward is told first.
void AdMobRewardVideo::Update() {
    if (!AdMobWrapper::adMobData.Enabled) return;
    if (Leaving) {
        Leaving = false;
        onAdLeavingApplication.Raise();
    }
    if (Ready) {
        Ready = false;
        onAdReady.Raise();
    }
    if (Rewarded) {
        Rewarded = false;
        onAdRewarded.Raise();
    }
    if (Closed) {
        Closed = false;
        // The next video is asked for before the listeners hear of the close.
        Preload();
        onAdClosed.Raise();
    }
}

void AdMobBanner::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

void AdMobBanner::OnEnable() {
    if (!AdMobWrapper::adMobData.Enabled) return;
    // A view made earlier goes with its successor: only the last one is ever shown or hidden.
    bannerView =
        std::make_unique<BannerView>(AdMobWrapper::GetAdId(AdType::Banner, bannerNumber), SizeOf(Size), adPosition);
    // The ad arrives on a later frame at the earliest, so Show normally just records the wish, and
    // the view builds its banner when the load is answered.
    bannerView->LoadAd(AdMobWrapper::createAdRequest());
    bannerView->Show();
}

void AdMobBanner::OnDisable() {
    if (AdMobWrapper::adMobData.Enabled && IsEnabled() && bannerView) bannerView->Hide();
}

void AdMobPreload::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

void AdMobPreload::Start() {
    // Awake has read the settings by now, so the app id is in place; LoadData leaves it empty when
    // advertising is off.
    HouseAdNetwork::Get().Initialize(AdMobsInterstitial::appId);
}

void AdOnExit::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

void AdOnExit::GoToMarket(const std::string& url) {
    HouseAdNetwork::Get().OpenLink("market://" + url);
}

void adsHide::Awake() {
    AttachNetwork(*this);
    AdMobWrapper::LoadDataFromFile();
}

void adsHide::OnEnable() {
    // Null when the screen has no such object, and OnDisable then has nothing to bring back.
    banner_ = GetWorld().Find("AdMobBanner");
    if (banner_ != nullptr) banner_->SetActive(false);
}

void adsHide::OnDisable() {
    // The remembered banner may have gone with its screen: only the one still there comes back.
    Platform::World* world = GetWorldOrNull();
    // The remembered pointer may dangle, so it is only compared until Find has returned the same
    // object.
    if (banner_ != nullptr && world != nullptr && world->Find("AdMobBanner") == banner_) banner_->SetActive(true);
    banner_ = nullptr;
}

}  // namespace AdMobWrapper
