// The windows over the game screen: the game-over window with its account of the game, the
// question asked before a step that throws a running game away, and the screen's own menu.
#pragma once
#include "game/ConfirmWindow.h"
#include "game/GameOverSummary.h"

#include "platform/World.h"

namespace LettrixScreens {

// Children 0..5 are the results (loss, win, the winner of a game on one device with the name
// in its child 0, online loss, online win, draw); the summary sits on the window.
Platform::GameObject& BuildGameOver(Platform::World& world, LettrixGame::GameOverSummary*& summary);
LettrixGame::ConfirmWindow& BuildConfirmWindow(Platform::World& world);
// The menu the screen shows while there is no client controller.
Platform::GameObject& BuildIngameMenu(Platform::World& world);

// The review of the game the screen has just finished, in the scene's review window.
void OpenFinishedReview(Platform::World& world);

// A new game from the screen's own controls: asked first while a game runs.
void AskThenStartNewGame(Platform::World& world);

}  // namespace LettrixScreens
