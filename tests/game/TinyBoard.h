// A game on a tiny word list, so that every move and the end of the game are known: the start
// word "слово" on the middle row, and the words "ом" and "во".
#pragma once
#include "GameTestApp.h"

#include "game/MessageStrip.h"

#include <memory>

namespace GameTests {

inline std::shared_ptr<const std::u16string> TinyWordList() {
    static const auto list = std::make_shared<const std::u16string>(u"слово\nом\nво\n");
    return list;
}

// Loads the game screen on a fresh record with the tiny list in place of the shipped ones.
inline void StartTinyGame(Platform::HeadlessApp& app, int32_t mode, float turnTime = TurnTime::Unlimited) {
    LettrixGame::Lettrix::Reset();
    LettrixGame::Lettrix::gameMode = mode;
    LettrixGame::Lettrix::dict = *TinyWordList();
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    app.LoadScene(LettrixScreens::gameScene);
    LettrixGame::Lettrix::turnTime = turnTime;
    LettrixGame::Lettrix::gameType = GameType::WithoutBonuses;  // every score is the word's length
    app.Find("Game")->GetComponent<LettrixGame::Game>()->dictionary = TinyWordList();
    app.RunFrames(1);
    app.RunFor(std::chrono::seconds(2));
}

// An online board with "слово" along the middle row, the opponent ("Вера") to move first; the
// server may have put a bonus of `kind` on `cell`.
inline void StartOnlineBoard(Platform::HeadlessApp& app, std::optional<std::pair<Cell, int32_t>> bonus = {}) {
    using LettrixGame::Lettrix;
    Lettrix::Reset();
    Lettrix::gameMode = LettrixGame::GameMode::Online;
    Lettrix::dict = *TinyWordList();
    Lettrix::field = LettrixGame::Grid<char16_t>(5, 5, u' ');
    for (int32_t x = 0; x < 5; ++x) (*Lettrix::field)(x, 2) = u"слово"[x];
    Lettrix::bonuses = LettrixGame::Grid<int32_t>(5, 5, LettrixGame::BonusKind::None);
    if (bonus) (*Lettrix::bonuses)(bonus->first.x, bonus->first.y) = bonus->second;
    Lettrix::words[0] = u"слово";
    Lettrix::lastWord = 0;
    Lettrix::gameOverStatus = LettrixGame::GameOverStatus::OpponentMovesFirst;
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    app.LoadScene(LettrixScreens::gameScene);
    app.Find("Game")->GetComponent<LettrixGame::Game>()->dictionary = TinyWordList();
    Lettrix::opponentName = u"Вера";  // after the screen's own settings, as the server names her
    app.RunFrames(2);
}

// Runs `seconds` of game time in few frames (each frame then covers 7 / 30 s).
inline void RunGameSeconds(Platform::HeadlessApp& app, double seconds) {
    app.GetWorld().SetTimeScale(7.0);
    app.RunFrames(static_cast<int>(seconds * 30 / 7) + 1);
    app.GetWorld().SetTimeScale(1.0);
}

inline LettrixGame::MessageStrip& Messages(Platform::HeadlessApp& app) {
    return *app.Find("MessageStrip")->GetComponent<LettrixGame::MessageStrip>();
}

}  // namespace GameTests
