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
