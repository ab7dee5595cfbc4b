/*
 * Serves ads from the house server's feed to banner, interstitial and rewarded-video objects. An
 * ad object calls Load, which runs Fetch as a task on a runner object kept in the attached world;
 * Fetch brings the feed if needed, picks an ad of the format, gets its picture and answers through
 * a callback. Attach must come first, because a load without a runner is never answered. The feed,
 * the pictures and the turn of each format are shared by all loads. Callbacks can outlive the
 * object that asked, so each ad class checks that its load still counts before using the result.
 */
#include "ads/HouseAdNetwork.h"

#include "ads/AdViews.h"

#include "platform/Camera.h"
#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/Shapes.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"
#include "platform/XmlDocument.h"

#include "engine/Utf.h"

namespace AdMobWrapper {
namespace {

// Accepts 1 to 128 ASCII letters, digits, dots, underscores and hyphens. Such a value can go into
// the feed's query string without escaping.
bool IsName(std::string_view value) {
    if (value.empty() || value.size() > 128) return false;
    for (const char c : value) {
        const bool isNameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '.' || c == '_' || c == '-';
        if (!isNameChar) return false;
    }
    return true;
}

bool IsTestUnit(std::string_view unitId) {
    return unitId == testBannerUnit || unitId == testInterstitialUnit || unitId == testRewardVideoUnit;
}

// The test ad: a picture of our own, no link of consequence.
HouseAd TestAd(const std::string& format) {
    HouseAd ad;
    ad.Format = format;
    ad.AppName = "Тестовое объявление";
    ad.Text = "Так выглядит реклама в игре.";
    Platform::PixelImage picture(320, 320, Platform::Color::Hex(0xE9C46A));
    ad.picture = Platform::MakeTexture(std::move(picture));
    return ad;
}

// The feed's items: the document's second top-level node is the list, each child one ad.
std::optional<std::vector<HouseAd>> ParseFeed(const Platform::XmlDocument& document) {
    const auto& top = document.ChildNodes();
    // A document with fewer than two top-level nodes counts as no feed, while an empty list is a
    // valid feed without ads.
    if (top.size() < 2) return std::nullopt;
    std::vector<HouseAd> ads;
    for (const Platform::XmlNode& item : top[1].children) {
        if (item.kind != Platform::XmlNode::Kind::Element) continue;
        HouseAd ad;
        const std::pair<const char*, std::string*> fields[] = {
            {"Format", &ad.Format},       {"AppName", &ad.AppName},   {"Text", &ad.Text},
            {"ButtonURL", &ad.ButtonURL}, {"ImageURL", &ad.ImageURL}, {"BundleName", &ad.BundleName}};
        for (const auto& [name, target] : fields) {
            const Platform::XmlNode* field = item.ChildElement(name);
            // One item lacking any of the six fields rejects the whole feed, which is then asked
            // for again later. An element that is present but empty is accepted.
            if (field == nullptr) return std::nullopt;
            *target = field->InnerText();
        }
        ads.push_back(std::move(ad));
    }
    return ads;
}

}  // namespace

// Owns the network's tasks on a kept object of its world.
class HouseAdNetwork::Runner : public Platform::Component {
public:
    void Start() override {
        HouseAdNetwork& network = HouseAdNetwork::Get();
        // Raised before the queue is emptied, so loads asked for from now on start directly
        // instead of joining a queue nobody reads again.
        network.isRunnerStarted_ = true;
        auto pending = std::move(network.pending_);
        network.pending_.clear();
        for (auto& load : pending)
            StartTask(network.Fetch(std::move(load.format), std::move(load.unitId), std::move(load.done)));
    }
    void OnDestroy() override {
        HouseAdNetwork& network = HouseAdNetwork::Get();
        // A runner that Attach has already replaced must not clear the state of its successor.
        if (network.runner_ == this) {
            network.runner_ = nullptr;
            network.world_ = nullptr;
            network.isRunnerStarted_ = false;
        }
    }
};

HouseAdNetwork& HouseAdNetwork::Get() {
    static HouseAdNetwork network;
    return network;
}

// Called by every advertising component, so repeating it for the same world does nothing.
void HouseAdNetwork::Attach(Platform::World& world) {
    if (world_ == &world && runner_ != nullptr) return;
    if (world_ != &world) {
        // The feed state belongs to the old world: its clock set the next attempt, and its task
        // would have ended the request. A request flag left standing would make new loads wait for
        // an answer that may not come. Pictures and turns are kept.
        feed_.reset();
        isFeedRequested_ = false;
        nextFeedAttempt_ = 0;
    }
    world_ = &world;
    // Loads go to the queue until the new runner's Start; those queued for the old world are
    // dropped.
    isRunnerStarted_ = false;
    pending_.clear();
    Platform::GameObject& object = world.CreateObject("HouseAdNetwork");
    world.KeepOnLoad(object);
    runner_ = &object.AddComponent<Runner>();
}

void HouseAdNetwork::Reset() {
    // Has to come while both pointers are still set, since they lead to the kept object.
    if (runner_ != nullptr && world_ != nullptr) world_->Destroy(runner_->Owner());
    runner_ = nullptr;
    world_ = nullptr;
    isRunnerStarted_ = false;
    pending_.clear();
    server_ = "http://127.0.0.1:8284";
    appId_.clear();
    feed_.reset();
    isFeedRequested_ = false;
    nextFeedAttempt_ = 0;
    feedRequests_ = 0;
    nextOfFormat_.clear();
    pictures_.clear();
    RewardBasedVideoAd::Instance().Reset();
}

void HouseAdNetwork::Load(std::string format, std::string unitId, std::function<void(std::optional<HouseAd>)> done) {
    // Without a world nothing runs: the load is never told, as with an SDK not yet started.
    if (runner_ == nullptr) return;
    // Tasks begin with the runner's Start, so earlier loads are queued in the order they were
    // asked for.
    if (!isRunnerStarted_) {
        pending_.push_back({std::move(format), std::move(unitId), std::move(done)});
        return;
    }
    runner_->StartTask(Fetch(std::move(format), std::move(unitId), std::move(done)));
}

// The arguments are taken by value because the task outlives the call that started it. The
// callback gets an ad with its picture, or nothing if any step failed.
Platform::Task HouseAdNetwork::Fetch(std::string format, std::string unitId,
                                     std::function<void(std::optional<HouseAd>)> done) {
    // Keeps the answer out of the LoadAd call itself, so a caller may subscribe to the ad's events
    // right after loading.
    co_await Platform::NextFrame{};
    // Test units are answered without the feed or the server.
    if (IsTestUnit(unitId)) {
        done(TestAd(format));
        co_return;
    }
    if (!feed_) {
        if (isFeedRequested_) {
            // Loads that start together share one feed request: the first sends it, and the others
            // wait here until it has ended, well or badly.
            Platform::WaitUntil feedDone([this] { return !isFeedRequested_; });
            co_await feedDone;
        } else {
            // After a failed request the next one waits until the set time; at the start that time
            // is 0, so nothing is waited for.
            const double wait = nextFeedAttempt_ - world_->Time().realSeconds;
            if (wait > 0) co_await Platform::WaitForSecondsRealtime{wait};
            // Looked at again because another load may have brought the feed, or begun to, during
            // the wait.
            if (!feed_ && !isFeedRequested_) co_await FetchFeed();
        }
    }
    if (!feed_) {
        done(std::nullopt);
        co_return;
    }
    std::vector<const HouseAd*> ofFormat;
    for (const HouseAd& ad : *feed_) {
        if (ad.Format == format) ofFormat.push_back(&ad);
    }
    if (ofFormat.empty()) {
        // The delay spaces out callers that load again as soon as they are told of a failure, as
        // the rewarded video does.
        co_await Platform::WaitForSecondsRealtime{noFillSeconds};
        done(std::nullopt);
        co_return;
    }
    // Ads of a format take turns: with three of them the picks are 0, 1, 2, 0. The turn moves on
    // even if the picture then fails, so the next load tries another ad. The ad is copied because
    // the feed may be reset during the download.
    HouseAd ad = *ofFormat[nextOfFormat_[format]++ % ofFormat.size()];
    // Pictures are kept by address, so an ad shown again, or another with the same image, needs no
    // second download.
    if (const auto kept = pictures_.find(ad.ImageURL); kept != pictures_.end()) {
        ad.picture = kept->second;
        done(std::move(ad));
        co_return;
    }
    Platform::HttpClient* http = world_->GetServices().http;
    if (http == nullptr) {
        done(std::nullopt);
        co_return;
    }
    const Platform::HttpRequest request = http->Get(ad.ImageURL);
    const Platform::HttpResponse response = co_await request;
    // A failed download and an undecodable image are treated alike; neither is kept, so a later
    // load asks again.
    auto pixels = response.IsOk() ? Platform::DecodeImage(std::string_view(response.body)) : std::nullopt;
    if (!pixels) {
        Platform::Log::Warning("[ENG] house ad picture " + ad.ImageURL + " did not come");
        done(std::nullopt);
        co_return;
    }
    ad.picture = std::make_shared<Platform::Texture>(std::move(*pixels));
    pictures_[ad.ImageURL] = ad.picture;
    done(std::move(ad));
}

Platform::Task HouseAdNetwork::FetchFeed() {
    Platform::HttpClient* http = world_->GetServices().http;
    if (http == nullptr) co_return;
    // Set before the request is awaited, so that loads starting meanwhile wait for this one. It is
    // lowered again right after the answer, whatever the answer was.
    isFeedRequested_ = true;
    ++feedRequests_;
    std::string url = server_ + "/ads/feed.xml?platform=Android";
    if (IsName(appId_)) url += "&bundlename=" + appId_;
    const Platform::HttpRequest request = http->Get(url);
    const Platform::HttpResponse response = co_await request;
    isFeedRequested_ = false;
    Platform::XmlDocument document;
    if (response.IsOk() && document.LoadXml(response.body)) feed_ = ParseFeed(document);
    // A bad document counts as a failure just like a failed request, and both put off the next
    // attempt. A feed that did come is kept and not asked for again in this world.
    if (!feed_) {
        nextFeedAttempt_ = world_->Time().realSeconds + feedRetrySeconds;
        Platform::Log::Warning("[ENG] the house-ad feed " + url +
                               " did not come: " + (response.IsOk() ? document.Error() : response.error));
    }
}

bool HouseAdNetwork::OpenLink(const std::string& url) {
    Platform::UrlOpener* opener = world_ != nullptr ? world_->GetServices().urlOpener : nullptr;
    Platform::World* world = world_;
    // Used in two ways: called directly when there is no opener, and handed to the opener as its
    // failure callback. Without a world the message goes to the log only.
    const auto tell = [world, url] {
        Platform::Log::Warning("[ENG] the ad's link could not be opened: " + url);
        if (world != nullptr)
            world->SendMessage("Client", "ShowMessage",
                               u"Ссылка не открылась: " + LettrixGame::Utf8ToUtf16(url).value_or(u""));
    };
    if (opener == nullptr) {
        tell();
        return false;
    }
    return opener->Open(url, tell);
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

BannerView::~BannerView() {
    // The pointer is null if the screen has already destroyed the banner, and then there is
    // nothing left to remove.
    if (view_ && *view_ != nullptr) {
        if (Platform::World* world = (*view_)->GetWorld()) world->Destroy(**view_);
    }
}

void BannerView::LoadAd(const AdRequest&) {
    // The holder doubles as a sign of life: until a banner is built only this view owns it, so a
    // view destroyed before that lets the pointer expire, and the late answer is ignored.
    std::weak_ptr<Platform::GameObject*> alive =
        view_ ? view_ : (view_ = std::make_shared<Platform::GameObject*>(nullptr));
    HouseAdNetwork::Get().Load("Banner", unitId_, [this, alive](std::optional<HouseAd> ad) {
        if (alive.expired() || !ad) return;
        ad_ = std::move(ad);
        // An ad that arrives before Show, or after Hide, is only stored.
        if (isShowRequested_) Build();
    });
}

// Shows the existing banner again, builds one from a stored ad, or, with neither, leaves the
// request standing for the load's callback.
void BannerView::Show() {
    isShowRequested_ = true;
    if (view_ && *view_ != nullptr) {
        (*view_)->SetActive(true);
        return;
    }
    if (ad_) Build();
}

void BannerView::Hide() {
    isShowRequested_ = false;
    if (view_ && *view_ != nullptr) (*view_)->SetActive(false);
}

bool BannerView::IsShowing() const {
    return view_ && *view_ != nullptr && (*view_)->ActiveInHierarchy();
}

void BannerView::Build() {
    Platform::World* world = HouseAdNetwork::Get().World();
    // Refuses a second banner while one exists. Once the screen has destroyed it the holder is
    // null, and the stored ad can be built again.
    if (world == nullptr || !ad_ || (view_ && *view_ != nullptr)) return;
    if (!view_) view_ = std::make_shared<Platform::GameObject*>(nullptr);
    *view_ = &BuildBannerObject(*world, *ad_, size_, position_, view_);
}

InterstitialAd::InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}

// Loads and open windows keep callbacks that point to this object; they check this flag before
// touching it.
InterstitialAd::~InterstitialAd() {
    *isAlive_ = false;
}

void InterstitialAd::LoadAd(const AdRequest&) {
    std::weak_ptr<bool> alive = isAlive_;
    HouseAdNetwork::Get().Load("Interstitial", unitId_, [this, alive](std::optional<HouseAd> ad) {
        if (alive.expired() || !*alive.lock()) return;
        if (!ad) {
            OnAdFailedToLoad.Raise();
            return;
        }
        ad_ = std::move(ad);
        OnAdLoaded.Raise();
    });
}

void InterstitialAd::Show() {
    Platform::World* world = HouseAdNetwork::Get().World();
    if (!ad_ || world == nullptr) return;
    // Told before the window is built, so listeners hear of the opening ahead of any close.
    OnAdOpening.Raise();
    std::weak_ptr<bool> alive = isAlive_;
    const auto tell = [this, alive](bool hasLeft) {
        if (alive.expired() || !*alive.lock()) return;
        // When the user follows the link both events come, leaving first and closed second.
        if (hasLeft) OnAdLeavingApplication.Raise();
        OnAdClosed.Raise();
    };
    BuildFullScreenAd(*world, *ad_, FullScreenKind::Interstitial, tell);
    ad_.reset();  // one showing per load
}

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd video;
    return video;
}

void RewardBasedVideoAd::Reset() {
    ad_.reset();
    // Makes an answer still on its way stale, so it cannot put an ad into the cleared state.
    ++loadGeneration_;
    OnAdLoaded.Clear();
    OnAdFailedToLoad.Clear();
    OnAdClosed.Clear();
    OnAdRewarded.Clear();
    OnAdLeavingApplication.Clear();
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unitId) {
    // Only the newest load counts: if load 5 is answered after load 6 has begun, the numbers
    // differ and the answer is dropped without raising an event.
    const int generation = ++loadGeneration_;
    HouseAdNetwork::Get().Load("RewardVideo", unitId, [this, generation](std::optional<HouseAd> ad) {
        if (generation != loadGeneration_) return;
        if (!ad) {
            OnAdFailedToLoad.Raise();
            return;
        }
        ad_ = std::move(ad);
        OnAdLoaded.Raise();
    });
}

void RewardBasedVideoAd::Show() {
    Platform::World* world = HouseAdNetwork::Get().World();
    if (!ad_ || world == nullptr) return;
    BuildFullScreenAd(
        *world, *ad_, FullScreenKind::RewardVideo,
        [this](bool hasLeft) {
            // The callbacks use this object without a check, since the single instance lives until
            // the program ends.
            if (hasLeft) OnAdLeavingApplication.Raise();
            OnAdClosed.Raise();
        },
        [this] { OnAdRewarded.Raise(); });
    // The window has copied what it needs. Another Show does nothing until a new load brings an
    // ad.
    ad_.reset();
}

// Works out the part of the world the first main camera shows; without such a camera the view's
// defaults are returned.
CameraView MainCameraView(Platform::World& world) {
    CameraView view;
    const auto cameras = world.FindAllWithTag("MainCamera");
    if (cameras.empty()) return view;
    const Platform::Vector3 at = cameras.front()->WorldPosition();
    view.x = at.x;
    view.y = at.y;
    if (const auto* camera = cameras.front()->GetComponent<Platform::Camera>()) view.halfHeight = camera->halfHeight;
    const Platform::Vector2 screen = world.ScreenSize();
    // The width follows from the screen's shape: a half height of 5 on a 1080 by 1920 screen gives
    // 5 * 1080 / 1920 = 2.8125. A screen without height is taken as square, which avoids dividing
    // by zero.
    view.halfWidth = screen.y > 0 ? view.halfHeight * screen.x / screen.y : view.halfHeight;
    return view;
}

}  // namespace AdMobWrapper
