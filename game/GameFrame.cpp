// The game screen's per-frame loop: the online move clock, the game-over step, the move's
// time-out, the status line, the marking of free cells and the word traced with the pointer.
#include "game/Board.h"
#include "game/ChangeStatusBarColor.h"
#include "game/ConfirmWindow.h"
#include "game/Game.h"
#include "game/GameOverSummary.h"

#include "game/GameClient.h"
#include "game/GameText.h"

#include "ads/AdMobWrapper.h"

#include "engine/Lettrix.h"
#include "engine/Scoring.h"

#include "platform/Attention.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include <chrono>
#include <cmath>

namespace LettrixGame {
namespace {

using Platform::GameObject;

// A space in the field stands for a cell without a letter: ChooseCell writes it to take a letter
// back, and HandleTouch compares with it.
constexpr char16_t emptyCell = u' ';

std::u16string TwoDigits(long value) {
    std::u16string text = value < 10 ? u"0" : u"";
    text += NumberText(value);
    return text;
}

// std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 is January 2000.
// The result is local wall time in whole seconds, with the milliseconds zero.
LocalDateTime ToLocalDateTime(const std::tm& t) {
    using namespace std::chrono;
    const local_days day{year{t.tm_year + 1900} / month{static_cast<unsigned>(t.tm_mon + 1)} /
                         static_cast<unsigned>(t.tm_mday)};
    return time_point_cast<milliseconds>(day + hours{t.tm_hour} + minutes{t.tm_min} + seconds{t.tm_sec});
}

// Subtracting the day's own midnight leaves the time of day: 01:02:03 gives 3723.
long SecondsOfDay(const LocalDateTime& t) {
    using namespace std::chrono;
    const auto sinceMidnight = t - floor<days>(t);
    return static_cast<long>(duration_cast<seconds>(sinceMidnight).count());
}

// Sprite and tint move together, as one without the other would give a wrong look. If either
// object or its renderer is absent, nothing changes.
void SwapPictures(GameObject* a, GameObject* b) {
    if (a == nullptr || b == nullptr) return;
    auto* first = a->GetComponent<Platform::SpriteRenderer>();
    auto* second = b->GetComponent<Platform::SpriteRenderer>();
    if (first != nullptr && second != nullptr) {
        std::swap(first->sprite, second->sprite);
        std::swap(first->color, second->color);
    }
}

// The board's y grows upwards, so coming from a smaller y is coming from below: (2, 3) to (2, 4)
// gives FromBelow. The cells are expected to be neighbours along one axis; for two equal cells the
// last line would answer FromRight.
int32_t ArrowFrom(const Game::Coords& from, int32_t toX, int32_t toY) {
    if (from.y < toY) return CellArrow::FromBelow;
    if (from.x < toX) return CellArrow::FromLeft;
    if (from.y > toY) return CellArrow::FromAbove;
    return CellArrow::FromRight;
}

}  // namespace

// The fraction is cut off, not rounded: 60 seconds with 12.5 gone leave 47.5 and show 00:47. A
// turn without a limit shows dashes.
std::u16string Game::CountdownText(float turnTime, double elapsedSeconds, bool clampsAtZero) {
    if (turnTime == TurnTime::Unlimited) return u"--:--";
    long remaining = static_cast<long>(std::trunc(static_cast<double>(turnTime) - elapsedSeconds));
    // The clamp is for the opponent's clock, which can run past zero here until the server passes
    // the move.
    if (clampsAtZero && remaining < 0) remaining = 0;
    const long minutes = remaining / 60, seconds = remaining % 60;
    return TwoDigits(minutes) + u":" + TwoDigits(seconds);
}

// Runs once a frame, and the order matters: the online clock goes first because the time-out, the
// warning and the status line all work from the isPlayerTurn and turnStart it sets.
void Game::Update() {
    if (Lettrix::gameMode == GameMode::Online) FollowOnlineClock();
    // The window waits until the last word has been shown. After that each frame stops here, so no
    // clock, touch or key acts on a finished game.
    if (GameOverStatus::IsOver(Lettrix::gameOverStatus) && !isVisualizing) {
        if (!isGameOverShown_) ShowGameOver();
        return;
    }
    if (hasNoStartWord_ || !Lettrix::colors) return;
    Platform::Input& input = GetWorld().GetInput();
    // Asked for again each frame of play; ShowGameOver withdraws it, and the return above keeps it
    // withdrawn.
    input.WantTypedLetters(true);
    const double now = GetWorld().Time().gameSeconds;
    // On one device both sides' moves are made here, so the time limit and the input serve either
    // side.
    const bool isLocalMove = isPlayerTurn || Lettrix::gameMode == GameMode::TwoOnOneDevice;
    if (Lettrix::turnTime != TurnTime::Unlimited && now - turnStart > Lettrix::turnTime && isLocalMove) {
        Platform::Log::Debug("Skip");
        SkipTurn();
        // The name is read after SkipTurn, so it is that of the side that has the move by then,
        // not of the side that ran out of time.
        ShowMessage(Lettrix::gameMode == GameMode::TwoOnOneDevice
                        ? u"Время хода вышло, ходит " + PlateName(isPlayerTurn)
                        : u"Ваше время вышло, ход пропущен");
    } else {
        // With a limit of 60 seconds this holds once more than 45 have passed, and on the local
        // side's move only.
        const bool isClockRunningOut =
            Lettrix::turnTime != TurnTime::Unlimited && Lettrix::turnTime - (now - turnStart) < 15 && isLocalMove;
        if (statusBarColor != nullptr) statusBarColor->badTime = isClockRunningOut;
        // The number of moves played identifies the current move. It stays the same from frame to
        // frame, so the notice comes once, and it grows with the next move, which allows a new
        // notice.
        if (isClockRunningOut && noticedClockAtMove_ != played_.size()) {
            noticedClockAtMove_ = played_.size();
            Platform::AskForAttention(GetWorld(), u"Время хода заканчивается", u"Осталось меньше 15 секунд");
        }
    }
    if (Lettrix::gameMode == GameMode::Online && !isPlayerTurn) TellOpponentTimeout(now - turnStart);
    ShowStatus();
    // Online the move passes to the player with the echo, while the opponent's word is still
    // being shown; a word traced meanwhile would be wiped by the end of that showing.
    const bool isPlayable = isLocalMove && !isVisualizing;
    if (isPlayable) {
        MarkAvailable();
        // Acts while the pointer is held, not just when it goes down, which is how a drag adds
        // cell after cell to the word.
        if (input.IsPointerHeld()) HandleTouch();
        HandleKeys();
    }
    ShowWordPoints();
    // The player's wish for a cursor is kept apart from its visibility, so it hides during the
    // other side's move and comes back afterwards. The state is set only when it differs.
    if (cursor != nullptr && cursor->ActiveSelf() != (isCursorShown_ && isPlayable))
        cursor->SetActive(isCursorShown_ && isPlayable);
    if (statusBarColor != nullptr) statusBarColor->isPlayerTurn = isPlayerTurn;
}

// The opponent's clock runs out on the server; the player hears of it once a move.
void Game::TellOpponentTimeout(double elapsed) {
    // Uses the count of played moves as Update does for its warning: the count is stored before
    // the message, so later frames of the same move stay silent.
    if (Lettrix::turnTime == TurnTime::Unlimited || elapsed <= Lettrix::turnTime ||
        toldTimeoutAtMove_ == played_.size())
        return;
    toldTimeoutAtMove_ = played_.size();
    ShowMessage(u"Время соперника вышло");
}

// The order decides the wording. Against the computer the second line is reached only on the
// computer's move; on one device both sides go through to the last line and are named by their
// plates.
std::u16string Game::TurnText() const {
    if (isPlayerTurn && Lettrix::gameMode != GameMode::TwoOnOneDevice) return u"Ваш ход";
    if (Lettrix::gameMode == GameMode::AgainstComputer) return u"Ходит компьютер";
    return u"Ходит " + PlateName(isPlayerTurn);
}

// The badge shows what the traced word would earn, and only for a word of two letters or more that
// passes through this turn's new letter, whose cell is then InWord.
void Game::ShowWordPoints() {
    if (wordPointsBadge == nullptr) return;
    // The test of playerSqr.x comes before the grid is read, because -1 means no cell is chosen
    // and cannot be an index.
    const bool isTraced = playerSqr.x >= 0 && !isVisualizing && word != nullptr && word->text.size() >= 2 &&
                          (*Lettrix::colors)(playerSqr.x, playerSqr.y) == CellColor::InWord;
    if (wordPointsBadge->ActiveSelf() != isTraced) wordPointsBadge->SetActive(isTraced);
    if (!isTraced || wordPoints == nullptr) return;
    // The score depends on the word's length and on the bonus under the new letter alone. It can
    // be negative, so the sign is written apart and the number without it; zero gets no sign.
    const int32_t points =
        WordScore(static_cast<int32_t>(word->text.size()), (*Lettrix::bonuses)(playerSqr.x, playerSqr.y));
    wordPoints->text = (points > 0 ? u"+" : (points < 0 ? u"−" : u"")) + NumberText(std::abs(points));
}

// Turns the online move's start into turnStart on the game clock, so the rest of the code can
// measure online and offline moves alike. The start comes either from a server correction or from
// a changed realTurnStart.
void Game::FollowOnlineClock() {
    isPlayerTurn = Lettrix::isPlayerTurn;
    Platform::World& world = GetWorld();
    const double realNow = world.Time().realSeconds;
    const LocalDateTime wallNow = ToLocalDateTime(world.LocalDateTime());
    // The correction is the move's age in milliseconds: 4000 puts the start 4 seconds back on both
    // the wall and the monotonic clock. It is used once and then reset; otherwise each frame would
    // start the move anew.
    if (Lettrix::serverTimeCorrect != noServerTimeCorrect) {
        Platform::Log::Debug("!MinVal");
        Lettrix::realTurnStart = wallNow - std::chrono::milliseconds(Lettrix::serverTimeCorrect);
        realTurnStartSeconds_ = realNow - static_cast<double>(Lettrix::serverTimeCorrect) / 1000.0;
        Lettrix::serverTimeCorrect = noServerTimeCorrect;
        // Marks this start as seen, so the block below does not work it out again from the wall
        // clock, which here has whole seconds only.
        seenRealTurnStartMs_ = Lettrix::realTurnStart->time_since_epoch().count();
    }
    if (!Lettrix::realTurnStart) return;
    const int64_t startMs = Lettrix::realTurnStart->time_since_epoch().count();
    if (!seenRealTurnStartMs_ || *seenRealTurnStartMs_ != startMs) {
        // A new move start: its age on the wall clock, as the original counts it (within one
        // day), then the monotonic clock from here on.
        long elapsed = SecondsOfDay(wallNow) - SecondsOfDay(*Lettrix::realTurnStart);
        // Covers a move that began before midnight: from 23:59:50 to 00:00:05 the difference is 5
        // - 86390 = -86385, and adding a day gives 15 seconds.
        if (elapsed < 0) elapsed += 86400;
        realTurnStartSeconds_ = realNow - static_cast<double>(elapsed);
        seenRealTurnStartMs_ = startMs;
    }
    // Worked out each frame, so the real age holds even if game time and real time drift apart.
    // With game time 100, real time 507 and a start at 500, turnStart is 93 and the move is 7
    // seconds old. realTurnStartSeconds_ must be set whenever seenRealTurnStartMs_ is, as both
    // blocks above do.
    turnStart = static_cast<float>(world.Time().gameSeconds - (realNow - *realTurnStartSeconds_));
}

// The two labels trade roles with the move: on the player's move `time` names the turn and
// `status` counts down, otherwise the reverse. Colours and backgrounds trade along with them.
void Game::ShowStatus() {
    if (status == nullptr || time == nullptr) return;
    const double elapsed = GetWorld().Time().gameSeconds - turnStart;
    GameObject* statusGround = GetWorld().Find("StatusGround");
    GameObject* timeGround = GetWorld().Find("TimeGround");
    // Swapping twice restores the first state, so this must run exactly once per change of side;
    // isStatusReversed guards that. An x scale of -1 mirrors the backgrounds while they are
    // exchanged.
    const auto exchange = [&](Platform::Vector2 scale) {
        std::swap(status->color, time->color);
        SwapPictures(statusGround, timeGround);
        if (statusGround != nullptr) statusGround->transform.localScale = scale;
        if (timeGround != nullptr) timeGround->transform.localScale = scale;
    };
    if (isPlayerTurn) {
        if (!isStatusReversed) {
            exchange({-1, 1});
            isStatusReversed = true;
        }
        time->text = TurnText();
        status->text = CountdownText(Lettrix::turnTime, elapsed, false);
    } else {
        status->text = TurnText();
        time->text = CountdownText(Lettrix::turnTime, elapsed, true);
        if (isStatusReversed) {
            exchange({1, 1});
            isStatusReversed = false;
        }
    }
}

// Handles one frame of a held pointer by the first case that fits: choose a free cell, start the
// word again at another letter, step back by one cell, or add a cell.
void Game::HandleTouch() {
    Platform::Input& input = GetWorld().GetInput();
    const GameObject* hit = input.PointerTarget();
    if (hit == nullptr || hit->tag != "Square") return;
    // A square's local position serves as its cell's coordinates, so it is checked against the
    // board before any grid is indexed.
    const Coords c{static_cast<int32_t>(hit->transform.localPosition.x),
                   static_cast<int32_t>(hit->transform.localPosition.y)};
    if (!Lettrix::colors->Contains(c.x, c.y)) return;
    Grid<int32_t>& colors = *Lettrix::colors;
    Grid<int32_t>& arrows = *Lettrix::arrows;
    Grid<char16_t>& field = *Lettrix::field;
    const bool isPressed = input.IsPointerPressed();

    // Needs a fresh press, so dragging across free cells in the middle of a word does not move the
    // chosen cell.
    if (colors(c.x, c.y) == CellColor::MayPlace && isPressed) {
        ChooseCell(c, true);
        return;
    }
    const bool hasPlacedLetter = playerSqr.x >= 0 && field(playerSqr.x, playerSqr.y) != emptyCell;
    const bool holdsLetter = field(c.x, c.y) != emptyCell;
    // A cell can carry the word on only after this turn's letter is placed and if it holds a
    // letter itself. It must also be next to the last cell, or be pressed while lastSqr.x is -1.
    // Pressing a cell already in the word does not count, so such a press starts the word again
    // below.
    const bool isContinuation = hasPlacedLetter && holdsLetter &&
                                ((lastSqr.x == -1 && isPressed) || CheckDist(lastSqr, c) == 1) &&
                                !(colors(c.x, c.y) == CellColor::InWord && isPressed);
    if (!isContinuation) {
        if (holdsLetter && hasPlacedLetter && isPressed) {
            for (int32_t x = 0; x < fieldSize; ++x) {
                for (int32_t y = 0; y < fieldSize; ++y) {
                    if (colors(x, y) == CellColor::InWord) {
                        colors(x, y) = CellColor::None;
                        arrows(x, y) = CellArrow::None;
                        Redraw(x, y);
                    }
                }
            }
            // The new letter's mark is restored first, since the sweep may have wiped it. The
            // pressed cell is marked after it, so that when both are the same cell it ends as
            // InWord.
            colors(playerSqr.x, playerSqr.y) = CellColor::NewLetter;
            colors(c.x, c.y) = CellColor::InWord;
            Redraw(playerSqr.x, playerSqr.y);
            Redraw(c.x, c.y);
            lastSqr = c;
            if (word != nullptr) word->text = std::u16string(1, field(c.x, c.y));
        }
        return;
    }
    // The last cell's arrow tells where the word came from, so no separate path is stored: with
    // the last cell (2, 4) and FromBelow, the cell before it is (2, 3).
    const auto enteredFrom = [&](const Coords& cell) {
        switch (arrows(lastSqr.x, lastSqr.y)) {
            case CellArrow::FromBelow: return cell.x == lastSqr.x && cell.y == lastSqr.y - 1;
            case CellArrow::FromLeft: return cell.x == lastSqr.x - 1 && cell.y == lastSqr.y;
            case CellArrow::FromAbove: return cell.x == lastSqr.x && cell.y == lastSqr.y + 1;
            case CellArrow::FromRight: return cell.x == lastSqr.x + 1 && cell.y == lastSqr.y;
            default: return false;
        }
    };
    // Moving back onto the previous cell takes the last letter off. Each cell adds one character,
    // so one pop_back matches one cell, and the minimum of two letters keeps the first cell in the
    // word.
    if (!(c == lastSqr) && word != nullptr && word->text.size() >= 2 && lastSqr.x >= 0 &&
        colors(lastSqr.x, lastSqr.y) == CellColor::InWord && colors(c.x, c.y) == CellColor::InWord && enteredFrom(c)) {
        colors(lastSqr.x, lastSqr.y) = CellColor::None;
        arrows(lastSqr.x, lastSqr.y) = CellArrow::None;
        word->text.pop_back();
        Redraw(lastSqr.x, lastSqr.y);
        lastSqr = c;
        return;
    }
    // A cell joins the word once, so a pointer resting on it for many frames adds a single letter.
    // The first cell gets no arrow, and lastSqr is moved last because the arrow is worked out from
    // its old value.
    if (colors(c.x, c.y) != CellColor::InWord) {
        colors(c.x, c.y) = CellColor::InWord;
        if (lastSqr.x >= 0) arrows(c.x, c.y) = ArrowFrom(lastSqr, c.x, c.y);
        if (word != nullptr) word->text += field(c.x, c.y);
        Redraw(c.x, c.y);
        lastSqr = c;
    }
}

// The cell for this turn's letter: a former choice is given up, and the word starts afresh.
void Game::ChooseCell(Coords c, bool opensKeyboard) {
    Grid<int32_t>& colors = *Lettrix::colors;
    Grid<int32_t>& arrows = *Lettrix::arrows;
    for (int32_t x = 0; x < fieldSize; ++x) {
        for (int32_t y = 0; y < fieldSize; ++y) {
            if (colors(x, y) == CellColor::InWord || colors(x, y) == CellColor::NewLetter) {
                colors(x, y) = CellColor::None;
                arrows(x, y) = CellArrow::None;
                Redraw(x, y);
            }
        }
    }
    // Follows the sweep, which set this cell to None, and makes it available again without its
    // letter. Since it comes before the new mark, choosing the same cell twice still ends with
    // NewLetter.
    if (playerSqr.x >= 0) {
        colors(playerSqr.x, playerSqr.y) = CellColor::MayPlace;
        (*Lettrix::field)(playerSqr.x, playerSqr.y) = emptyCell;
        Redraw(playerSqr.x, playerSqr.y);
    }
    colors(c.x, c.y) = CellColor::NewLetter;
    Redraw(c.x, c.y);
    if (opensKeyboard && letterBoard != nullptr) letterBoard->SetActive(true);
    playerSqr = c;
    // An x of -1 means no cell is traced yet, which lets the next press on a letter begin the
    // word.
    lastSqr.x = -1;
    if (word != nullptr) word->text.clear();
    if (isCursorShown_) cursor_ = {c.x, c.y};
}

// Offline the reason was recorded where the game ended, with NoMoves when none was. Online it is
// inferred from a view filled here, with the scores read back from their labels and an absent
// label counted as 0.
EndReason Game::ReasonOfEnd() const {
    if (Lettrix::gameMode != GameMode::Online) return endReason_.value_or(EndReason::NoMoves);
    OnlineEndView view;
    view.result = Lettrix::gameOverStatus;
    view.hasSentSurrender = hasSentSurrender_;
    view.isBoardFull = IsBoardFull(*Lettrix::field);
    view.leftScore = playerScores != nullptr ? ParseNumber(playerScores->text) : 0;
    view.rightScore = botScores != nullptr ? ParseNumber(botScores->text) : 0;
    view.moves = played_;
    // On a full board the search for a word is not run at all.
    view.canSideToMoveMove = !view.isBoardFull && Lettrix::GetTurn().has_value();
    return OnlineEndReason(view);
}

void Game::ShowGameOver() {
    // Set before anything else, so Update does not come here again and count the same result
    // twice.
    isGameOverShown_ = true;
    Platform::World& world = GetWorld();
    CloseQuestion();
    world.GetInput().WantTypedLetters(false);
    if (cursor != nullptr) cursor->SetActive(false);
    if (wordPointsBadge != nullptr) wordPointsBadge->SetActive(false);
    if (AdMobWrapper::AdMobsInterstitial::IsAdLoaded) StartTask(AdsLoading());
    if (gameOverWindow != nullptr) gameOverWindow->SetActive(true);
    const int32_t result = Lettrix::gameOverStatus;
    // Kept before the change below, so the summary can show the experience both before and after
    // this game.
    const int32_t experienceBefore = Lettrix::userExp;
    // Two people on one device play for the series alone: the device owner's experience (and
    // so the rank) is the account's, earned against others.
    const bool countsExperience = Lettrix::gameMode != GameMode::TwoOnOneDevice;
    if (result == GameOverStatus::Won) {
        if (countsExperience) {
            // Experience does not fall below zero, so the two changes need not cancel out: an
            // opponent with 4 points drops to 0 while the winner still gains 10.
            Lettrix::userExp = std::max(0, Lettrix::userExp + 10);
            Lettrix::opponentExp = std::max(0, Lettrix::opponentExp - 10);
        }
        ++Lettrix::win;
    } else if (result == GameOverStatus::Lost) {
        ++Lettrix::defeat;
        if (countsExperience) {
            Lettrix::userExp = std::max(0, Lettrix::userExp - 10);
            Lettrix::opponentExp = std::max(0, Lettrix::opponentExp + 10);
        }
    }
    // The experience and the win and defeat counts are already changed at this point, so what is
    // read from here on includes this game.
    ForgetSavedGame();
    KeepRecord();
    // On one device a loss for the left side is a win for the right, so the losing sound is kept
    // for the other modes.
    PlaySound(result == GameOverStatus::Draw
                  ? "DrawSound"
                  : (result == GameOverStatus::Lost && Lettrix::gameMode != GameMode::TwoOnOneDevice ? "LoseSound"
                                                                                                     : "WinSound"));
    world.SendMessage("ButtonsScript", "CloseWordsList");
    if (GameClient* controller = Client()) controller->DeactivateAllWindows();
    if (gameOverWindow == nullptr) return;
    gameOverWindow->transform.localScale = {1, 1};
    // Picks one of the window's six children: 0 and 1 are a loss and a win against the computer, 2
    // either result on one device, 3 and 4 a loss and a win online, and 5 a draw.
    std::size_t shown = 5;
    const int32_t mode = Lettrix::gameMode;
    if (result == GameOverStatus::Won)
        shown = mode == GameMode::Online ? 4 : (mode == GameMode::AgainstComputer ? 1 : 2);
    else if (result == GameOverStatus::Lost)
        shown = mode == GameMode::Online ? 3 : (mode == GameMode::AgainstComputer ? 0 : 2);
    // Comes after DeactivateAllWindows, which could otherwise close the offer as soon as it
    // appeared.
    if (result == GameOverStatus::Won && mode == GameMode::Online)
        if (GameClient* controller = Client()) controller->ShowRateWindow();
    for (std::size_t k = 0; k < 6; ++k)
        if (GameObject* child = gameOverWindow->Child(k)) child->SetActive(k == shown);
    // Both results on one device share this child, so its label must name the winner: the left
    // plate for Won, the right one for Lost.
    if (shown == 2)
        if (GameObject* label = gameOverWindow->Child(2)->Child(0))
            if (auto* text = label->GetComponent<Platform::TextLabel>())
                text->text = PlateName(result == GameOverStatus::Won);
    if (gameOverSummary != nullptr) {
        GameOverFacts facts;
        facts.reason = EndReasonText(ReasonOfEnd(), Lettrix::gameMode, surrenderer_);
        facts.leftName = PlateName(true);
        facts.rightName = PlateName(false);
        facts.leftScore = playerScores != nullptr ? ParseNumber(playerScores->text) : 0;
        facts.rightScore = botScores != nullptr ? ParseNumber(botScores->text) : 0;
        facts.moves = played_;
        facts.gameMode = Lettrix::gameMode;
        facts.experienceBefore = experienceBefore;
        facts.experienceAfter = Lettrix::userExp;
        facts.wins = Lettrix::win;
        facts.defeats = Lettrix::defeat;
        gameOverSummary->Show(facts);
    }
    // The left side's defeats stand as the other side's wins.
    if (playerWins != nullptr) playerWins->text = NumberText(Lettrix::win);
    if (botWins != nullptr) botWins->text = NumberText(Lettrix::defeat);
}

}  // namespace LettrixGame
