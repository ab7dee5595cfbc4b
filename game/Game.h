// The game screen's controller on the scene object "Game": sets up a game in each mode, accepts
// or rejects moves, plays the computer's and the opponent's moves with their animation, keeps
// the score and the word lists, and runs the screen's per-frame loop (clock, status line,
// tracing the word with the pointer, the game-over window).
#pragma once
#include "game/GameEnding.h"
#include "game/GameRecord.h"
#include "game/KeyboardPlay.h"
#include "game/SavedGame.h"

#include "engine/Turn.h"

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LettrixGame {

class FieldScript;
class GameClient;
class ChangeStatusBarColor;
class ConfirmWindow;
class GameOverSummary;

// The steps that throw a running game away, asked before they are taken.
enum class Question { Surrender, NewGame, LeaveGame };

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
    GameOverSummary* gameOverSummary = nullptr;  // the window's account of the game
    ConfirmWindow* confirmWindow = nullptr;
    Platform::GameObject* wordPointsBadge = nullptr;  // the traced word's points, shown before OK
    Platform::TextLabel* wordPoints = nullptr;
    Platform::GameObject* cursor = nullptr;  // the keyboard's cell, a frame on the board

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
    void OnDisable() override;
    void OnDestroy() override;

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

    // A game is on the board and has not ended: leaving it would lose something.
    bool IsRunning() const;
    // Runs `onYes` after the player has said "Да" to the question, at once while no game runs.
    void AskThen(Question question, std::function<void()> onYes);
    // The surrender button: asks, then gives up.
    void AskToSurrender();
    // Gives the running game up without asking; online the controller tells the server.
    void GiveUp();
    // Closes an open question as "Нет"; false when none was open.
    bool CloseQuestion();
    // The player threw the game away: it is not kept for continuing.
    void Abandon();
    const std::vector<PlayedMove>& PlayedMoves() const { return played_; }
    const GameRecord& Record() const { return record_; }  // the moves since the screen's start
    const std::optional<EndReason>& EndingReason() const { return endReason_; }
    bool IsCursorShown() const { return isCursorShown_; }
    BoardCell CursorCell() const { return cursor_; }
    // The status line's turn text: "Ваш ход", or who moves.
    std::u16string TurnText() const;

private:
    void SetUpBoard();
    void RestoreBoard(const SavedGame& saved);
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
    std::u16string PlateName(bool isLeft) const;
    // Keeps an offline game in the data folder, or forgets it once it has ended.
    void SaveProgress();
    void ForgetSavedGame();
    void RecordOwnEcho(const Turn& turn, std::optional<int32_t> points);
    void NoteMove(PlayedMove move, const Turn& turn);
    void KeepRecord();

    // The per-frame loop.
    void FollowOnlineClock();
    void ShowStatus();
    void HandleTouch();
    void ChooseCell(Coords c, bool opensKeyboard);
    void ShowGameOver();
    EndReason ReasonOfEnd() const;
    void TellOpponentTimeout(double elapsed);
    void ShowWordPoints();

    // Keyboard play (GameKeys.cpp).
    void HandleKeys();
    bool IsBoardCovered() const;
    void MoveCursor(int32_t dx, int32_t dy);
    void ShowCursor();
    void TypeLetter(char16_t letter);
    void TraceTyped(char16_t letter);
    void CancelFromKeys();

    bool isGameOverShown_ = false;
    bool hasNoStartWord_ = false;
    bool isAbandoned_ = false;
    std::optional<SavedGame> resumed_;  // the game this screen continues
    std::vector<PlayedMove> played_;
    GameRecord record_;
    std::optional<std::size_t> noticedClockAtMove_;  // the move whose running-out clock was noticed
    std::optional<EndReason> endReason_;             // offline: known where the game ends
    std::u16string surrenderer_;                     // the side that gave up in a game on one device
    bool hasSentSurrender_ = false;                  // online: this app told the server it gives up
    int32_t pendingOwnSkips_ = 0;                    // online: skips sent and not yet echoed
    std::size_t toldTimeoutAtMove_ = SIZE_MAX;
    bool isCursorShown_ = false;
    BoardCell cursor_{2, 2};
    Platform::TextLabel* leftPlate_ = nullptr;
    Platform::TextLabel* rightPlate_ = nullptr;
    // The online countdown runs on the monotonic real clock from the move's start, so that a
    // change of the wall clock during a move does not pass it at once.
    std::optional<double> realTurnStartSeconds_;
    std::optional<int64_t> seenRealTurnStartMs_;
};

}  // namespace LettrixGame
