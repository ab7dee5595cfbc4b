// The controls around the board: the button handler on "ButtonsScript", the sliding list of
// played words and its scrolling, the help pages, the in-game menu and opponent buttons, the
// opponent panel and the camera fitting to the window's shape.
#pragma once
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"

#include <string>
#include <vector>

namespace LettrixGame {

class Game;

class Buttons : public Platform::Component {
public:
    Platform::GameObject* wordsList = nullptr;  // child 0 the open look, child 1 the close look
    Platform::GameObject* wordsListCamera = nullptr;
    Platform::GameObject* letters = nullptr;
    Platform::GameObject* game = nullptr;
    // Each button: child 0 normal look, child 1 pressed, child 2 disabled; its HitBox is the touch area.
    Platform::GameObject *OK = nullptr, *cancel = nullptr, *closeLetterBoard = nullptr, *openWordsList = nullptr,
                         *closeWordsList = nullptr, *skipTurn = nullptr, *surrender = nullptr, *okToMenu = nullptr,
                         *okPlayAgain = nullptr;
    Platform::GameObject *butt = nullptr, *openWL = nullptr, *closeWL = nullptr;  // sound sources
    Platform::Button* ButtonOk = nullptr;
    bool noWords = true;  // OK may be pressed
    Platform::GameObject* pressedButton = nullptr;
    Game* script = nullptr;
    bool isAct = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OkButton();

private:
    Platform::Task LockOk();
    Platform::Task OpenWordsList();
    Platform::Task CloseWordsList();
    Platform::GameObject* Remembered(Platform::GameObject* hit) const;
    void Act(Platform::GameObject& button);
    void SetLook(Platform::GameObject& button, int look);
    void EnableTurnButtons(bool isEnabled);
    bool isListOpen_ = false;
};

// On the word-list camera: scrolls the list with the pointer while it is open and long.
class WordsListScroll : public Platform::Component {
public:
    float height = 0;  // scroll range
    float y = 0;       // last pointer height
    bool isScrolling = false;
    bool isStartScrolling = false;
    Platform::TextLabel* playerWords = nullptr;
    Platform::Vector3 startPosition;
    float cameraSize = 0;
    // Where the list is shown on the main screen: the press must land inside this object's
    // picture (the list is drawn off-screen and shown there).
    Platform::GameObject* view = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void StartScroll();
    void EndScroll();

private:
    bool IsInBand(float pointerY) const;
};

// Shows the word list's body only while the list is moved out of its resting place.
class ShownWhileOpen : public Platform::Component {
public:
    Platform::GameObject* body = nullptr;
    void Update() override;
};

class GameHelpScript : public Platform::Component {
public:
    std::vector<std::u16string> pages;
    Platform::TextLabel* prevPage = nullptr;
    Platform::TextLabel* currPage = nullptr;
    int32_t i = 0;

    void Awake() override;
    void OnEnable() override;
    void NextPage();
    void PrevRage();  // sic: the operation's fixed name

private:
    void Turn(int32_t step);
};

class InGameUIScript : public Platform::Component {
public:
    Platform::GameObject* client = nullptr;
    Platform::GameObject* localMenu = nullptr;  // shown while there is no client controller

    void Awake() override;
    void Start() override;
    void ShowIngameMenu();
    void ShowActions();
};

class DisplayOpponentInfo : public Platform::Component {
public:
    Platform::TextLabel *opponentName = nullptr, *opponentLikes = nullptr, *opponentExp = nullptr,
                        *opponentRank = nullptr;
    Platform::GameObject* onlineMark = nullptr;  // shown while the online opponent is connected
    void Update() override;
};

class CameraScaler : public Platform::Component {
public:
    Platform::Camera* cam = nullptr;
    float minHalfWidth = 3.05f;  // keeps the whole board in view at any shape

    void Start() override;
    void OnEnable() override;
    // The table of the fitting: half-height and position for an aspect (height / width).
    static void Fit(Platform::Camera& camera, Platform::GameObject& owner, float aspect);

private:
    void Apply(bool logs);
    bool hasStarted_ = false;
};

}  // namespace LettrixGame
