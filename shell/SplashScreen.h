// The "Splash" screen: the game's name laid out in letter tiles on the paper background.
#pragma once
#include "platform/World.h"

namespace LettrixShell {

void BuildSplash(Platform::World& world);
void RegisterSplashScreen(Platform::World& world);

}  // namespace LettrixShell
