// The "NewMenu" screen: the main menu with the player's card, the settings panel of an offline
// game, the online menu, and the object "Client" with the controller and its shared windows.
#pragma once
#include "platform/World.h"

namespace LettrixClient {

class ClientLogic;

void BuildMenu(Platform::World& world);
void RegisterMenuScreen(Platform::World& world);

// The windows the controller keeps across screens and the message strip, built for `client`.
void BuildSharedWindows(Platform::World& world, ClientLogic& client);

}  // namespace LettrixClient
