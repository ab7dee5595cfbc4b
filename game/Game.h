// The game screen's controller on the scene object "Game": sets up a game in each mode, accepts
// or rejects moves, plays the computer's and the opponent's moves with their animation, keeps
// the score and the word lists, and runs the screen's per-frame loop (clock, status line,
// tracing the word with the pointer, the game-over window).
#pragma once
#include "engine/Turn.h"

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LettrixGame {

class FieldScript;
class GameClient;
class ChangeStatusBarColor;

class Game : public Platform::Component {
public:
    struct Coords {
        int32_t x = -1;
        int32_t y = 0;
        bool operator==(const Coords&) const = default;
    };

    // Content set up with the screen.
    std::shared_ptr<const std::u16string> dictionary;  // the screen's word list
    Platform::GameObject* letterBoard = nullptr;
    Platform::GameObject* gameField = nullptr;
    Platform::TextLabel* playerWords = nullptr;
    Platform::TextLabel* botWords = nullptr;
    Platform::TextLabel* playerScores = nullptr;  // the only store of the running scores
    Platform::TextLabel* botScores = nullptr;
    Platform::TextLabel* status = nullptr;
    Platform::TextLabel* time = nullptr;
    Platform::TextLabel* playerWins = nullptr;
    Platform::TextLabel* botWins = nullptr;
    Platform::GameObject* adMob = nullptr;
    Platform::GameObject* loadingScreen = nullptr;
    Platform::GameObject* gameOverWindow = nullptr;
    FieldScript* fieldScript = nullptr;
    ChangeStatusBarColor* statusBarColor = nullptr;
    Platform::TextLabel* gameOverSummary = nullptr;  // experience and series score in the window

    int32_t fieldSize = 5;
    bool isPlayerTurn = true;  // the local (left) side is to move
    Coords lastSqr;            // the last cell of the traced word
    Coords playerSqr;          // the cell chosen for this turn's letter
    Platform::TextLabel* word = nullptr;
    bool f = false;  // the path search for an opponent word is still looking
    Turn botTurn;
    bool isStatusReversed = false;
    float turnStart = 0;  // game-clock seconds at which the current move began
    Platform::GameObject* client = nullptr;
    bool isVisualizing = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Operations of the buttons, keys and the client controller.
    void SetChar(char16_t c);
    void AcceptTurn();
    void SkipTurn();
    void Surrender();
    void CancelTurn();
    void OpponentTurn(std::optional<Turn> turn);
    void AcceptTurn(const Turn& turn);  // online: the server confirmed the local player's move

    int32_t CheckForLetters(int32_t x, int32_t y) const;
    int32_t CheckDist(Coords pos1, Coords pos2) const;
    void FindBotTurn(const std::u16string& str, int32_t i, std::vector<int32_t> x, std::vector<int32_t> y);
    Platform::Task ShowBotTurn(std::vector<int32_t> x, std::vector<int32_t> y);
    Platform::Task AdsLoading();

    // The countdown text: mm:ss of what remains of `turnTime`, or "--:--" without a limit.
    static std::u16string CountdownText(float turnTime, double elapsedSeconds, bool clampsAtZero);
    bool IsGameOverShown() const { return isGameOverShown_; }

private:
    void SetUpBoard();
    void ShowNames();
    void Redraw(int32_t x, int32_t y);
    void ClearSelection();  // every cell colour 0, arrow -1, redrawn
    void MarkAvailable();
    void AddScore(Platform::TextLabel* label, int32_t points);
    void EndByScore();
    // The controller, when the app has one; looked up afresh, since it may come and go.
    GameClient* Client() const;
    // A message on the controller's strip, else on the screen's own.
    void ShowMessage(const std::u16string& text);
    void PlaySound(std::string_view objectName);
    void FinishUntracedWord();

    // The per-frame loop.
    void FollowOnlineClock();
    void ShowStatus();
    void HandleTouch();
    void ShowGameOver();

    bool isGameOverShown_ = false;
    bool hasNoStartWord_ = false;
    // The online countdown runs on the monotonic real clock from the move's start, so that a
    // change of the wall clock during a move does not pass it at once.
    std::optional<double> realTurnStartSeconds_;
    std::optional<int64_t> seenRealTurnStartMs_;
};

}  // namespace LettrixGame
