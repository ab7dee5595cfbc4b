// The spinning promo coin on the menu: a tap opens the cross-links panel with a fast spin that
// slows down; the push panel's closing flight ends in a quick turn of it.
#pragma once
#include "platform/Animation.h"
#include "platform/Component.h"

#include <string>

namespace Crosspromo {

enum class CoinState { Idle = 0, QuickTurn = 1, TurnDown = 2, OpenPanel = 3 };

class Coin : public ::Platform::Component {
public:
    std::string storeLink;  // the maker's page of apps
    ::Platform::Animator* animator = nullptr;
    CoinState CurrentState = CoinState::Idle;
    std::string CoinHideTrigget = "hide";
    std::string CoinShowTrigget = "show";

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OpenCrosslinksPanel();
    void SetZeroSpeed();
    void HideCoin();
    void ShowCoin();
    void OpenStorePage();

private:
    void SetSpeed(float speed);
    ::Platform::Task SlowDown();
    ::Platform::Task Pause();
};

}  // namespace Crosspromo
