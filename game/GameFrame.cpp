// The game screen's per-frame loop: the online move clock, the game-over step, the move's
// time-out, the status line, the marking of free cells and the word traced with the pointer.
#include "game/Board.h"
#include "game/ChangeStatusBarColor.h"
#include "game/Game.h"

#include "game/GameClient.h"
#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include <chrono>
#include <cmath>

namespace LettrixGame {
namespace {

using Platform::GameObject;

constexpr char16_t emptyCell = u' ';

std::u16string TwoDigits(long value) {
    std::u16string text = value < 10 ? u"0" : u"";
    text += NumberText(value);
    return text;
}

LocalDateTime ToLocalDateTime(const std::tm& t) {
    using namespace std::chrono;
    const local_days day{year{t.tm_year + 1900} / month{static_cast<unsigned>(t.tm_mon + 1)} /
                         static_cast<unsigned>(t.tm_mday)};
    return time_point_cast<milliseconds>(day + hours{t.tm_hour} + minutes{t.tm_min} + seconds{t.tm_sec});
}

long SecondsOfDay(const LocalDateTime& t) {
    using namespace std::chrono;
    const auto sinceMidnight = t - floor<days>(t);
    return static_cast<long>(duration_cast<seconds>(sinceMidnight).count());
}

void SwapPictures(GameObject* a, GameObject* b) {
    if (a == nullptr || b == nullptr) return;
    auto* first = a->GetComponent<Platform::SpriteRenderer>();
    auto* second = b->GetComponent<Platform::SpriteRenderer>();
    if (first != nullptr && second != nullptr) {
        std::swap(first->sprite, second->sprite);
        std::swap(first->color, second->color);
    }
}

int32_t ArrowFrom(const Game::Coords& from, int32_t toX, int32_t toY) {
    if (from.y < toY) return CellArrow::FromBelow;
    if (from.x < toX) return CellArrow::FromLeft;
    if (from.y > toY) return CellArrow::FromAbove;
    return CellArrow::FromRight;
}

}  // namespace

std::u16string Game::CountdownText(float turnTime, double elapsedSeconds, bool clampsAtZero) {
    if (turnTime == TurnTime::Unlimited) return u"--:--";
    long remaining = static_cast<long>(std::trunc(static_cast<double>(turnTime) - elapsedSeconds));
    if (clampsAtZero && remaining < 0) remaining = 0;
    const long minutes = remaining / 60, seconds = remaining % 60;
    return TwoDigits(minutes) + u":" + TwoDigits(seconds);
}

void Game::Update() {
    if (Lettrix::gameMode == GameMode::Online) FollowOnlineClock();
    if (GameOverStatus::IsOver(Lettrix::gameOverStatus) && !isVisualizing) {
        if (!isGameOverShown_) ShowGameOver();
        return;
    }
    if (hasNoStartWord_ || !Lettrix::colors) return;
    const double now = GetWorld().Time().gameSeconds;
    const bool isLocalMove = isPlayerTurn || Lettrix::gameMode == GameMode::TwoOnOneDevice;
    if (Lettrix::turnTime != TurnTime::Unlimited && now - turnStart > Lettrix::turnTime && isLocalMove) {
        Platform::Log::Debug("Skip");
        SkipTurn();
    } else if (statusBarColor != nullptr) {
        statusBarColor->badTime =
            Lettrix::turnTime != TurnTime::Unlimited && Lettrix::turnTime - (now - turnStart) < 15 && isLocalMove;
    }
    ShowStatus();
    // Online the move passes to the player with the echo, while the opponent's word is still
    // being shown; a word traced meanwhile would be wiped by the end of that showing.
    if (isLocalMove && !isVisualizing) {
        MarkAvailable();
        if (GetWorld().GetInput().IsPointerHeld()) HandleTouch();
    }
    if (statusBarColor != nullptr) statusBarColor->isPlayerTurn = isPlayerTurn;
}

void Game::FollowOnlineClock() {
    isPlayerTurn = Lettrix::isPlayerTurn;
    Platform::World& world = GetWorld();
    const double realNow = world.Time().realSeconds;
    const LocalDateTime wallNow = ToLocalDateTime(world.LocalDateTime());
    if (Lettrix::serverTimeCorrect != noServerTimeCorrect) {
        Platform::Log::Debug("!MinVal");
        Lettrix::realTurnStart = wallNow - std::chrono::milliseconds(Lettrix::serverTimeCorrect);
        realTurnStartSeconds_ = realNow - static_cast<double>(Lettrix::serverTimeCorrect) / 1000.0;
        Lettrix::serverTimeCorrect = noServerTimeCorrect;
        seenRealTurnStartMs_ = Lettrix::realTurnStart->time_since_epoch().count();
    }
    if (!Lettrix::realTurnStart) return;
    const int64_t startMs = Lettrix::realTurnStart->time_since_epoch().count();
    if (!seenRealTurnStartMs_ || *seenRealTurnStartMs_ != startMs) {
        // A new move start: its age on the wall clock, as the original counts it (within one
        // day), then the monotonic clock from here on.
        long elapsed = SecondsOfDay(wallNow) - SecondsOfDay(*Lettrix::realTurnStart);
        if (elapsed < 0) elapsed += 86400;
        realTurnStartSeconds_ = realNow - static_cast<double>(elapsed);
        seenRealTurnStartMs_ = startMs;
    }
    turnStart = static_cast<float>(world.Time().gameSeconds - (realNow - *realTurnStartSeconds_));
}

void Game::ShowStatus() {
    if (status == nullptr || time == nullptr) return;
    const double elapsed = GetWorld().Time().gameSeconds - turnStart;
    GameObject* statusGround = GetWorld().Find("StatusGround");
    GameObject* timeGround = GetWorld().Find("TimeGround");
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
        time->text = Lettrix::gameMode == GameMode::TwoOnOneDevice ? u"Ждите ход" : u"Ждет ход";
        status->text = CountdownText(Lettrix::turnTime, elapsed, false);
    } else {
        status->text = u"Ждите ход";
        time->text = CountdownText(Lettrix::turnTime, elapsed, true);
        if (isStatusReversed) {
            exchange({1, 1});
            isStatusReversed = false;
        }
    }
}

void Game::HandleTouch() {
    Platform::Input& input = GetWorld().GetInput();
    const GameObject* hit = input.PointerTarget();
    if (hit == nullptr || hit->tag != "Square") return;
    const Coords c{static_cast<int32_t>(hit->transform.localPosition.x),
                   static_cast<int32_t>(hit->transform.localPosition.y)};
    if (!Lettrix::colors->Contains(c.x, c.y)) return;
    Grid<int32_t>& colors = *Lettrix::colors;
    Grid<int32_t>& arrows = *Lettrix::arrows;
    Grid<char16_t>& field = *Lettrix::field;
    const bool isPressed = input.IsPointerPressed();

    if (colors(c.x, c.y) == CellColor::MayPlace && isPressed) {
        for (int32_t x = 0; x < fieldSize; ++x) {
            for (int32_t y = 0; y < fieldSize; ++y) {
                if (colors(x, y) == CellColor::InWord || colors(x, y) == CellColor::NewLetter) {
                    colors(x, y) = CellColor::None;
                    arrows(x, y) = CellArrow::None;
                    Redraw(x, y);
                }
            }
        }
        if (playerSqr.x >= 0) {
            colors(playerSqr.x, playerSqr.y) = CellColor::MayPlace;
            field(playerSqr.x, playerSqr.y) = emptyCell;
            Redraw(playerSqr.x, playerSqr.y);
        }
        colors(c.x, c.y) = CellColor::NewLetter;
        Redraw(c.x, c.y);
        if (letterBoard != nullptr) letterBoard->SetActive(true);
        playerSqr = c;
        lastSqr.x = -1;
        if (word != nullptr) word->text.clear();
        return;
    }
    const bool hasPlacedLetter = playerSqr.x >= 0 && field(playerSqr.x, playerSqr.y) != emptyCell;
    const bool holdsLetter = field(c.x, c.y) != emptyCell;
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
            colors(playerSqr.x, playerSqr.y) = CellColor::NewLetter;
            colors(c.x, c.y) = CellColor::InWord;
            Redraw(playerSqr.x, playerSqr.y);
            Redraw(c.x, c.y);
            lastSqr = c;
            if (word != nullptr) word->text = std::u16string(1, field(c.x, c.y));
        }
        return;
    }
    const auto enteredFrom = [&](const Coords& cell) {
        switch (arrows(lastSqr.x, lastSqr.y)) {
            case CellArrow::FromBelow: return cell.x == lastSqr.x && cell.y == lastSqr.y - 1;
            case CellArrow::FromLeft: return cell.x == lastSqr.x - 1 && cell.y == lastSqr.y;
            case CellArrow::FromAbove: return cell.x == lastSqr.x && cell.y == lastSqr.y + 1;
            case CellArrow::FromRight: return cell.x == lastSqr.x + 1 && cell.y == lastSqr.y;
            default: return false;
        }
    };
    if (!(c == lastSqr) && word != nullptr && word->text.size() >= 2 && lastSqr.x >= 0 &&
        colors(lastSqr.x, lastSqr.y) == CellColor::InWord && colors(c.x, c.y) == CellColor::InWord && enteredFrom(c)) {
        colors(lastSqr.x, lastSqr.y) = CellColor::None;
        arrows(lastSqr.x, lastSqr.y) = CellArrow::None;
        word->text.pop_back();
        Redraw(lastSqr.x, lastSqr.y);
        lastSqr = c;
        return;
    }
    if (colors(c.x, c.y) != CellColor::InWord) {
        colors(c.x, c.y) = CellColor::InWord;
        if (lastSqr.x >= 0) arrows(c.x, c.y) = ArrowFrom(lastSqr, c.x, c.y);
        if (word != nullptr) word->text += field(c.x, c.y);
        Redraw(c.x, c.y);
        lastSqr = c;
    }
}

void Game::ShowGameOver() {
    isGameOverShown_ = true;
    Platform::World& world = GetWorld();
    // FIXME: an interstitial that is ready would start AdsLoading() here once the advertising
    // wrapper is part of the app; until then none is ever ready.
    if (gameOverWindow != nullptr) gameOverWindow->SetActive(true);
    const int32_t result = Lettrix::gameOverStatus;
    if (result == GameOverStatus::Won) {
        Lettrix::userExp = std::max(0, Lettrix::userExp + 10);
        Lettrix::opponentExp = std::max(0, Lettrix::opponentExp - 10);
        ++Lettrix::win;
    } else if (result == GameOverStatus::Lost) {
        ++Lettrix::defeat;
        Lettrix::userExp = std::max(0, Lettrix::userExp - 10);
        Lettrix::opponentExp = std::max(0, Lettrix::opponentExp + 10);
    }
    PlaySound(result == GameOverStatus::Draw
                  ? "DrawSound"
                  : (result == GameOverStatus::Lost && Lettrix::gameMode != GameMode::TwoOnOneDevice ? "LoseSound"
                                                                                                     : "WinSound"));
    world.SendMessage("ButtonsScript", "CloseWordsList");
    if (GameClient* controller = Client()) controller->DeactivateAllWindows();
    if (gameOverWindow == nullptr) return;
    gameOverWindow->transform.localScale = {1, 1};
    const auto plateText = [&](std::string_view plate) -> std::u16string {
        GameObject* object = world.Find(plate);
        const auto* label = object != nullptr && object->Child(0) != nullptr
                                ? object->Child(0)->GetComponent<Platform::TextLabel>()
                                : nullptr;
        return label != nullptr ? label->text : u"";
    };
    std::size_t shown = 5;
    const int32_t mode = Lettrix::gameMode;
    if (result == GameOverStatus::Won)
        shown = mode == GameMode::Online ? 4 : (mode == GameMode::AgainstComputer ? 1 : 2);
    else if (result == GameOverStatus::Lost)
        shown = mode == GameMode::Online ? 3 : (mode == GameMode::AgainstComputer ? 0 : 2);
    if (result == GameOverStatus::Won && mode == GameMode::Online)
        if (GameClient* controller = Client()) controller->ShowRateWindow();
    for (std::size_t k = 0; k < 6; ++k)
        if (GameObject* child = gameOverWindow->Child(k)) child->SetActive(k == shown);
    if (shown == 2)
        if (GameObject* label = gameOverWindow->Child(2)->Child(0))
            if (auto* text = label->GetComponent<Platform::TextLabel>())
                text->text = plateText(result == GameOverStatus::Won ? "Player1" : "Player2");
    if (gameOverSummary != nullptr)
        gameOverSummary->text = u"Опыт: " + NumberText(Lettrix::userExp) + u"    Серия: " + NumberText(Lettrix::win) +
                                u" : " + NumberText(Lettrix::defeat);
    if (playerWins != nullptr) playerWins->text = NumberText(Lettrix::win);
    if (botWins != nullptr) botWins->text = NumberText(Lettrix::defeat);
}

}  // namespace LettrixGame
