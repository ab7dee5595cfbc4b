// The cross-promotion on the menu: the promo coin beside the title, the cross-links panel in its
// portrait and landscape forms, and the push panel, with the module's start.
#pragma once
#include "platform/World.h"

namespace LettrixClient {

class ClientLogic;

void BuildPromo(Platform::World& world, ClientLogic& client);

}  // namespace LettrixClient
