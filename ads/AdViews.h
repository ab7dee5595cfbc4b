// What the house network draws: the banner strip and the full-screen ads, over whatever screen
// is showing, lined up with its main camera.
#pragma once
#include "ads/HouseAdNetwork.h"

#include <functional>
#include <memory>

namespace AdMobWrapper {

enum class FullScreenKind { Interstitial, RewardVideo };

// The banner as a root object of the current screen; `holder` is cleared when the screen
// destroys it.
Platform::GameObject& BuildBannerObject(Platform::World& world, const HouseAd& ad, AdSize size, AdPosition position,
                                        std::shared_ptr<Platform::GameObject*> holder);

// A full-screen ad; `onClose(hasLeftForTheLink)` when it goes, `onReward` when a video has been
// watched to its end. The Back key closes it.
void BuildFullScreenAd(Platform::World& world, const HouseAd& ad, FullScreenKind kind,
                       std::function<void(bool)> onClose, std::function<void()> onReward = {});

}  // namespace AdMobWrapper
