// The status bar's effects: a flash on the mover's name plate at each turn change and a pulse
// of the countdown in the last 15 seconds of a move; plus `WaitForGame`, the elapsed time shown
// while waiting for an opponent.
#pragma once
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"

#include <ctime>

namespace LettrixGame {

class ChangeStatusBarColor : public Platform::Component {
public:
    Platform::GameObject* status = nullptr;  // animated objects
    Platform::GameObject* time = nullptr;
    Platform::GameObject* playerAvatar = nullptr;
    Platform::GameObject* opponentAvatar = nullptr;
    bool isPlayerTurn = false;  // set by Game every frame
    bool badTime = false;       // set by Game every frame: under 15 seconds left
    Platform::GameObject* badTimeSound = nullptr;
    bool lastIsPlayerTurn = false;
    bool lastBadTime = false;
    bool f = false;

    void Start() override;
    void Update() override;
};

class WaitForGame : public Platform::Component {
public:
    Platform::TextLabel* time = nullptr;
    std::tm startTime{};

    void OnEnable() override;
    void Update() override;
    // Minutes (not padded), ":", seconds with a leading zero below 10.
    static std::u16string ElapsedText(long seconds);
};

}  // namespace LettrixGame
