#include "shell/OpenURLPPScript.h"

#include "shell/MakerAddresses.h"

#include "platform/Log.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace LettrixShell {

void OpenURLPPScript::Awake() {
    RegisterOperation("OpenURL", [this](const std::any&) { OpenURL(); });
}

void OpenURLPPScript::OpenURL() {
    const std::string url = PrivacyPolicyUrl(ShippedMakerAddresses());
    Platform::UrlOpener* opener = GetWorld().GetServices().urlOpener;
    if (opener == nullptr || !opener->Open(url))
        Platform::Log::Warning("the privacy policy could not be opened: " + url);
}

}  // namespace LettrixShell
