// Reading the addresses file: strict about what a link may be.
#include "shell/MakerAddresses.h"

#include "common/KeyValueLines.h"
#include "engine/ContentFiles.h"

#include "platform/Log.h"

namespace LettrixShell {
namespace {

bool IsWebLink(std::string_view value) {
    const bool hasScheme = value.starts_with("https://") || value.starts_with("http://");
    return hasScheme && value.find_first_of(" \t\"'<>") == std::string_view::npos;
}

}  // namespace

MakerAddresses ParseMakerAddresses(std::string_view text) {
    MakerAddresses addresses;
    for (const LettrixCommon::KeyValueLine& line :
         LettrixCommon::ParseKeyValueLines(text, LettrixCommon::KeyValueComments::WholeLinesOnly)) {
        if (!line.hasEquals) {
            Platform::Log::Warning("maker addresses: a line without '=' is skipped");
            continue;
        }
        const std::string_view key = line.key;
        const std::string_view value = line.value;
        if (!IsWebLink(value)) {
            Platform::Log::Warning("maker addresses: " + std::string(key) + " is not an http(s) link and is skipped");
            continue;
        }
        if (key == "makerSite") {
            addresses.makerSite = std::string(value);
            if (!addresses.makerSite.ends_with('/')) addresses.makerSite += '/';
        } else if (key == "appStorePage") {
            addresses.appStorePage = std::string(value);
        } else if (key == "makerStorePage") {
            addresses.makerStorePage = std::string(value);
        } else {
            Platform::Log::Warning("maker addresses: unknown key " + std::string(key));
        }
    }
    return addresses;
}

const MakerAddresses& ShippedMakerAddresses() {
    static const MakerAddresses addresses = [] {
        const auto text = LettrixGame::ReadContentFile(LettrixGame::ContentPath("shell.conf"));
        if (!text) {
            Platform::Log::Warning("content/shell.conf cannot be read; the built-in addresses are used");
            return MakerAddresses{};
        }
        return ParseMakerAddresses(*text);
    }();
    return addresses;
}

std::string PrivacyPolicyUrl(const MakerAddresses& addresses) {
    return addresses.makerSite + "privacypolicy.php";
}

}  // namespace LettrixShell
