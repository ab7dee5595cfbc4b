// The "Game" screen's content: the board and its templates, the keyboard, the status strip,
// the buttons, the word list, the game-over window, the in-game menu, the settings panel and
// the help pages, with the object names and child orders the game screen relies on.
#pragma once
#include "platform/World.h"

namespace LettrixScreens {

inline constexpr const char* gameScene = "Game";

// Registers the "Game" screen. Without the client controller in the world, loading it also
// prepares what the menu would have: the word lists and the stored settings.
void RegisterGameScreen(Platform::World& world);
void BuildGame(Platform::World& world);

// Parts of the screen, built into `parent`.
void BuildSettingsPanel(Platform::World& world, Platform::GameObject& parent);
void BuildHelpWindow(Platform::World& world, Platform::GameObject& parent);

}  // namespace LettrixScreens
