// The offline game's settings (board type, computer strength, time per move, the two names of
// a game on one device) and the player panel: the operations bound to the settings controls and
// the display that loads the stored settings into the shared record.
#pragma once
#include "platform/Component.h"
#include "platform/TextField.h"
#include "platform/TextLabel.h"

#include <string>

namespace LettrixGame {

// The texts of the setting values.
std::u16string GameTypeText(int32_t gameType);
std::u16string DifficultyText(int32_t difficulty);
std::u16string TurnTimeText(float turnTime);

class ChangeGameSettings : public Platform::Component {
public:
    Platform::TextLabel* textField = nullptr;  // shows the value being changed

    void Awake() override;
    void SetPlayer1Name(const std::u16string& name);
    void SetPlayer2Name(const std::u16string& name);
    void SetGameMode(int32_t value);
    void ChangeGameType(int32_t value);
    void ChangeDifficulty(int32_t value);
    void ChangeTurnTime(int32_t value);

private:
    void Show(const std::u16string& text);
};

class DisplayGameSettings : public Platform::Component {
public:
    Platform::TextLabel *playerName = nullptr, *playerLikes = nullptr, *playerExp = nullptr, *playerRank = nullptr,
                        *friendsCount = nullptr, *gameType = nullptr, *difficulty = nullptr, *turnTime = nullptr;
    Platform::TextField *player1Name = nullptr, *player2Name = nullptr;

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void Load();
};

// Copies the stored settings into the shared record, as a settings panel does when shown
// (used when a game starts without the menu).
void LoadStoredGameSettings(Platform::World& world);

}  // namespace LettrixGame
