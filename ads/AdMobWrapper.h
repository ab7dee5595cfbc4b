// The app's advertising wrapper: the settings read once per run, the ad unit ids, the requests,
// the pre-loaded interstitials with their show-frequency rules, the banner, the rewarded video
// and the components screens carry. The network's notifications only set flags, unsubscribe
// and start new loads; what is seen happens on the main loop.
#pragma once
#include "ads/AdMobData.h"
#include "ads/HouseAdNetwork.h"

#include "platform/Component.h"
#include "platform/Notification.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AdMobWrapper {

enum class AdType { Banner = 0, Interstitial = 1, RewardVideo = 2, appId = 3 };
enum class BannerSize { Banner = 0, MediumRectangle = 1, IABBaner = 2, Leaderboard = 3, SmartBanner = 4 };
enum class ShowFrequency { Always = 0, SingleTime = 1, SpecifiedIntervals = 2 };
enum AdMobBannerEnum { Banner0 = 0 };
enum AdMobInterstitialEnum { Interstitial0 = 0, Interstitial1 = 1 };
enum AdMobRewardVideoEnum { RewardVideo0 = 0 };
enum AdmobAppIdEnum { appId0 = 0 };

// The size of a banner kind; any other value gives 320 x 50.
AdSize SizeOf(BannerSize size);

class AdMobWrapper {
public:
    static inline bool DataLoaded = false;
    static inline AdMobData adMobData;
    static inline std::string rating;
    static inline bool childContent = false;

    // Reads "adMobSerializedData" from content/ and pre-loads the ads, once per run.
    static void LoadDataFromFile();
    // The same from a record in hand.
    static void LoadData(const AdMobData& data);
    static std::string GetAdId(AdType type, int id);
    static AdRequest createAdRequest();
    // Every wrapper and network state back to a fresh run's (tests).
    static void Reset();
};

class AdMobsInterstitial : public Platform::Component {
public:
    ShowFrequency frequency = ShowFrequency::Always;
    std::int32_t interval = 1;  // at least 1 with SpecifiedIntervals
    std::int32_t interstitialNumber = 0;

    static inline std::string appId;
    static inline std::vector<std::unique_ptr<InterstitialAd>> InterstitialAds;
    static inline std::vector<std::int32_t> InterstitialShowCounter;
    static inline bool IsClosed = false, IsAdOpening = false, IsAdFailedToLoad = false, IsAdLoaded = false,
                       IsAdLeavingApplication = false;

    // If advertising is on and slot Id's interstitial is loaded: shows it and loads a fresh one.
    static void ShowById(int Id);
    static void PreloadInterstitials();

    void Awake() override;
    void OnEnable() override;

private:
    static void CountAndShow(int slot);
    static void Subscribe(InterstitialAd& ad);
    static void Unsubscribe();
};

class AdMobRewardVideo : public Platform::Component {
public:
    static inline RewardBasedVideoAd* rewardBasedVideo = nullptr;
    static inline bool Rewarded = false, Closed = false, Ready = false, Leaving = false;
    static inline Platform::Notification<> onAdRewarded, onAdReady, onAdClosed, onAdLeavingApplication;

    static void Preload();
    static void ShowRewardVideo();

    void Awake() override;
    void Update() override;

private:
    static void Subscribe();
    static void Unsubscribe();
};

class AdMobBanner : public Platform::Component {
public:
    std::int32_t bannerNumber = Banner0;
    BannerSize Size = BannerSize::Banner;
    AdPosition adPosition = AdPosition::Bottom;
    std::unique_ptr<BannerView> bannerView;  // the one made last

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Loads the settings when created; initialises the network with the app id when started.
class AdMobPreload : public Platform::Component {
public:
    void Awake() override;
    void Start() override;
};

class AdOnExit : public Platform::Component {
public:
    void Awake() override;
    // Opens "market://" followed by `url` (a store link such as the app's details page).
    void GoToMarket(const std::string& url);
};

// Hides the screen's "AdMobBanner" while the window that carries it is open.
class adsHide : public Platform::Component {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Platform::GameObject* banner_ = nullptr;
};

}  // namespace AdMobWrapper
