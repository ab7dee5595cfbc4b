// The game review's window ("Разбор партии"), built into a scene: over the game-over window on
// the game screen, and over the menu from the player card.
#pragma once
#include "game/ReviewView.h"

#include "platform/World.h"

namespace LettrixScreens {

// The object "GameReview", inactive until its view opens it; z places it in front of the scene's
// other windows.
LettrixGame::ReviewView& BuildReviewWindow(Platform::World& world, Platform::Vector3 at);
// The review of the kept games, newest first, opened in the world's review window.
void OpenKeptReviews(Platform::World& world);

}  // namespace LettrixScreens
