/*
 * Drives a coin's spin speed and opens a panel or a store link from it. CurrentState guards the
 * actions: only an idle coin can open the panel or pause. Opening the panel, or a QuickTurn state
 * seen by Update, starts SlowDown, which brings the speed back to 1 and the state to Idle.
 */
#include "promo/Coin.h"

#include "promo/Main.h"

#include "shell/OpenLink.h"

#include "platform/GameObject.h"
#include "platform/World.h"

#include <array>
#include <cstdio>

namespace Crosspromo {
namespace {

constexpr std::array<float, 4> slowDownSpeeds = {5, 4, 3, 2};
constexpr double slowDownStepSeconds = 0.2;
constexpr double pauseSeconds = 10;

}  // namespace

void Coin::OnEnable() {
    SetSpeed(1);
    CurrentState = CoinState::Idle;
    StopAllTasks();
}

// The flight's target is the coin's own place in the world: the push panel lies at the root of
// the screen, so its local position is a world position too.
void Coin::Start() {
    Main::ZentrikCoin = this;
    const ::Platform::Vector3 at = Owner().WorldPosition();
    Main::ZentrikCoinScreenPosition = {at.x, at.y};
    char point[64];
    std::snprintf(point, sizeof point, "(%.1f, %.1f)", at.x, at.y);
    Debugger::Log(std::string("Позиция монетки:") + point);
}

void Coin::Update() {
    if (CurrentState != CoinState::QuickTurn) return;
    CurrentState = CoinState::TurnDown;
    StartTask(SlowDown());
}

void Coin::OnDestroy() {
    // Another coin may have registered itself since, and its pointer must stay.
    if (Main::ZentrikCoin == this) Main::ZentrikCoin = nullptr;
}

void Coin::SetSpeed(float speed) {
    if (animator != nullptr) animator->speed = speed;
}

::Platform::Task Coin::SlowDown() {
    // Runs at 5, 4, 3 and 2 for 0.2 seconds each, so the coin is idle again after about 0.8
    // seconds.
    for (const float speed : slowDownSpeeds) {
        SetSpeed(speed);
        co_await ::Platform::WaitForSeconds{slowDownStepSeconds};
    }
    SetSpeed(1);
    CurrentState = CoinState::Idle;
}

void Coin::OpenCrosslinksPanel() {
    if (CurrentState != CoinState::Idle) return;
    CurrentState = CoinState::OpenPanel;
    // A square screen gets the vertical panel, since only a greater width picks the horizontal
    // one.
    const ::Platform::Vector2 screen = GetWorld().ScreenSize();
    ::Platform::GameObject* panel = screen.x > screen.y ? Main::CrosslinksHorizontal : Main::CrosslinksVertical;
    if (panel != nullptr) panel->SetActive(true);
    StartTask(SlowDown());
}

void Coin::SetZeroSpeed() {
    if (CurrentState != CoinState::Idle) return;
    StartTask(Pause());
}

::Platform::Task Coin::Pause() {
    SetSpeed(0);
    co_await ::Platform::WaitForSeconds{pauseSeconds};
    SetSpeed(1);
}

void Coin::HideCoin() {
    SetSpeed(1);
    // A stopped SlowDown never reaches its own reset, so speed and state are restored here.
    CurrentState = CoinState::Idle;
    StopAllTasks();
    if (animator != nullptr) animator->SetTrigger(CoinHideTrigget);
}

void Coin::ShowCoin() {
    SetSpeed(1);
    CurrentState = CoinState::Idle;
    StopAllTasks();
    if (animator != nullptr) animator->SetTrigger(CoinShowTrigget);
}

void Coin::OpenStorePage() {
    LettrixShell::OpenLink(GetWorld(), storeLink);
}

}  // namespace Crosspromo
