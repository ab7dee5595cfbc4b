// Reading the addresses file: the shipped settings reader, strict about what a link may be.
#include "shell/MakerAddresses.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"
#include "platform/SettingLines.h"

#include <optional>

namespace LettrixShell {
MakerAddresses ServerMakerAddresses(std::string_view webAddress) {
    const std::string base(webAddress.ends_with('/') ? webAddress.substr(0, webAddress.size() - 1) : webAddress);
    return {base + "/", base + "/rate.html", base + "/games.html"};
}

MakerAddresses ParseMakerAddresses(std::string_view text, const MakerAddresses& defaults) {
    MakerAddresses addresses = defaults;
    Platform::ForEachSetting(text, "maker addresses", [&addresses](std::string_view key, std::string_view value) {
        // The link test comes before the key is looked at, so an unknown key with a bad value is
        // logged as a bad link.
        if (!Platform::IsWebLink(value)) {
            Platform::Log::Warning("maker addresses: " + std::string(key) + " is not an http(s) link and is skipped");
            return;
        }
        if (key == "makerSite") {
            addresses.makerSite = std::string(value);
            // PrivacyPolicyUrl appends its page name directly, so the slash has to be there.
            if (!addresses.makerSite.ends_with('/')) addresses.makerSite += '/';
        } else if (key == "appStorePage") {
            addresses.appStorePage = std::string(value);
        } else if (key == "makerStorePage") {
            addresses.makerStorePage = std::string(value);
        } else {
            Platform::Log::Warning("maker addresses: unknown key " + std::string(key));
        }
    });
    return addresses;
}

namespace {

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
std::string& MakerWebAddress() {
    static std::string address(defaultWebAddress);
    return address;
}

}  // namespace

void SetMakerWebAddress(std::string_view webAddress) {
    MakerWebAddress() = std::string(webAddress);
}

MakerAddresses ShippedMakerAddresses() {
    // The lambda runs once and its result is kept, a failed read included: the warning appears
    // once, and an edited file is seen only after a restart.
    static const std::optional<std::string> text = [] {
        auto read = LettrixGame::ReadContentFile(LettrixGame::ContentPath("shell.conf"));
        if (!read) Platform::Log::Warning("content/shell.conf cannot be read; the server's pages are used");
        return read;
    }();
    // Worked out on each call, unlike the file's text, so a later SetMakerWebAddress still changes
    // the defaults.
    const MakerAddresses defaults = ServerMakerAddresses(MakerWebAddress());
    return text ? ParseMakerAddresses(*text, defaults) : defaults;
}

std::string PrivacyPolicyUrl(const MakerAddresses& addresses) {
    return addresses.makerSite + "privacypolicy.php";
}

}  // namespace LettrixShell
