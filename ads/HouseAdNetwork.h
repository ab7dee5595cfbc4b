// Our own ad network in place of a third-party SDK: the SDK operations the wrapper uses
// (initialise; banner views; interstitials; the rewarded video; their notifications), filled
// from lettrix-server's house-ad feed "/ads/feed.xml" (the maker's other games) and its pictures.
// Everything happens on the main thread, in the frames of the world it is attached to; a load
// tells its outcome on a later frame, as an SDK does. A house ad's link opens through the
// platform's URL opener.
#pragma once
#include "platform/Component.h"
#include "platform/Notification.h"
#include "platform/Texture.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class GameObject;
class World;
}  // namespace Platform

namespace AdMobWrapper {

struct AdRequest {
    std::vector<std::string> keywords;
    std::optional<bool> tagForChildDirectedTreatment;
    std::map<std::string, std::string> extras;
};

enum class AdPosition { Top, Bottom };

struct AdSize {
    int width = 320, height = 50;
    bool isSmart = false;  // the screen's whole width, 50 high
};

struct HouseAd {
    std::string Format, AppName, Text, ButtonURL, ImageURL, BundleName;
    std::shared_ptr<Platform::Texture> picture;
};

// The network's published test units: a test ad, whatever the feed holds, without a request.
inline constexpr const char* testBannerUnit = "ca-app-pub-3940256099942544/6300978111";
inline constexpr const char* testInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
inline constexpr const char* testRewardVideoUnit = "ca-app-pub-3940256099942544/5224354917";

class HouseAdNetwork {
public:
    static HouseAdNetwork& Get();

    // The world whose frames run the network; a new world starts it afresh.
    void Attach(Platform::World& world);
    Platform::World* World() const { return world_; }
    // The lettrix-server HTTP side the feed comes from (scheme and host, no trailing slash).
    void SetServer(std::string webAddress) { server_ = std::move(webAddress); }
    void Initialize(std::string appId) { appId_ = std::move(appId); }
    const std::string& AppId() const { return appId_; }

    // One ad of the format ("Banner", "Interstitial", "RewardVideo") with its picture, told on a
    // later frame; nullopt when there is none or no connection. A feed that did not come is asked
    // for again at most every `feedRetrySeconds`.
    void Load(std::string format, std::string unitId, std::function<void(std::optional<HouseAd>)> done);
    static constexpr double feedRetrySeconds = 30;
    // A network with nothing to serve says so after a while, not at once: a caller that asks
    // again on every failure asks at this pace.
    static constexpr double noFillSeconds = 30;
    int FeedRequestCount() const { return feedRequests_; }

    // Opens an ad's link through the URL opener; false when it does not open.
    bool OpenLink(const std::string& url);
    // Forgets the world, the feed and the pictures (tests).
    void Reset();

private:
    class Runner;
    Platform::Task Fetch(std::string format, std::string unitId, std::function<void(std::optional<HouseAd>)> done);
    Platform::Task FetchFeed();

    Platform::World* world_ = nullptr;
    Runner* runner_ = nullptr;
    bool isRunnerStarted_ = false;
    std::string server_ = "http://127.0.0.1:8284";
    std::string appId_;
    std::optional<std::vector<HouseAd>> feed_;
    bool isFeedRequested_ = false;
    double nextFeedAttempt_ = 0;
    int feedRequests_ = 0;
    std::map<std::string, std::size_t> nextOfFormat_;
    std::map<std::string, std::shared_ptr<Platform::Texture>> pictures_;
    struct PendingLoad {
        std::string format, unitId;
        std::function<void(std::optional<HouseAd>)> done;
    };
    std::vector<PendingLoad> pending_;  // asked for before the runner's first frame
};

// A banner at the top or bottom of the screen; a tap opens its ad's link.
class BannerView {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    bool IsShowing() const;
    const std::string& UnitId() const { return unitId_; }

private:
    void Build();
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::optional<HouseAd> ad_;
    bool isShowRequested_ = false;
    std::shared_ptr<Platform::GameObject*> view_;  // null once the screen destroyed it
};

// A full-screen ad: the game's picture, its name and text, "Открыть" and "Закрыть".
class InterstitialAd {
public:
    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return ad_.has_value(); }
    void Show();
    const std::string& UnitId() const { return unitId_; }

    Platform::Notification<> OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdClosed, OnAdLeavingApplication;

private:
    std::string unitId_;
    std::optional<HouseAd> ad_;
    std::shared_ptr<bool> isAlive_ = std::make_shared<bool>(true);
};

// The rewarded video: a full-screen ad that counts down and then rewards.
class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();
    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const { return ad_.has_value(); }
    void Show();
    static constexpr double watchSeconds = 5;

    Platform::Notification<> OnAdLoaded, OnAdFailedToLoad, OnAdClosed, OnAdRewarded, OnAdLeavingApplication;
    void Reset();

private:
    std::optional<HouseAd> ad_;
    int loadGeneration_ = 0;
};

// Where on the screen the main camera looks: its centre and its half extent, in world units.
struct CameraView {
    float x = 0, y = 0, halfWidth = 3, halfHeight = 5;
};
CameraView MainCameraView(Platform::World& world);

}  // namespace AdMobWrapper
