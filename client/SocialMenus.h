// The menu screen's panels of the social side: the friends screen with its list and the offer
// by e-mail, and the account menus with the sign-in and registration forms and the name field.
#pragma once
#include "platform/World.h"

namespace LettrixClient {

class ClientLogic;

// The panel "FriendsPanel" with the list "FriendsList"; hidden.
Platform::GameObject& BuildFriendsPanel(Platform::World& world, Platform::GameObject& root);
// logMenu, logOut, logInMenu and regByMailMenu, set on the controller; all hidden.
void BuildAccountPanels(Platform::World& world, Platform::GameObject& root, ClientLogic& client);
// The row of the friends list, as its template makes it.
std::unique_ptr<Platform::GameObject> MakeFriendRow();

}  // namespace LettrixClient
