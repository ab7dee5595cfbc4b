/*
 * Registers "OpenURL" as an operation that builds the policy address from the current maker
 * addresses and hands it to OpenLink.
 */
#include "shell/OpenURLPPScript.h"

#include "shell/MakerAddresses.h"
#include "shell/OpenLink.h"

#include "platform/World.h"

namespace LettrixShell {

void OpenURLPPScript::Awake() {
    RegisterOperation("OpenURL", [this](const std::any&) { OpenURL(); });
}

void OpenURLPPScript::OpenURL() {
    OpenLink(GetWorld(), PrivacyPolicyUrl(ShippedMakerAddresses()));
}

}  // namespace LettrixShell
