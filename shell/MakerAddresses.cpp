// Reading the addresses file: small enough to parse by hand, strict about what a link may be.
#include "shell/MakerAddresses.h"

#include "engine/ContentFiles.h"

#include "platform/Log.h"

#include <optional>

namespace LettrixShell {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsWebLink(std::string_view value) {
    const bool hasScheme = value.starts_with("https://") || value.starts_with("http://");
    return hasScheme && value.find_first_of(" \t\"'<>") == std::string_view::npos;
}

}  // namespace

MakerAddresses ServerMakerAddresses(std::string_view webAddress) {
    const std::string base(webAddress.ends_with('/') ? webAddress.substr(0, webAddress.size() - 1) : webAddress);
    return {base + "/", base + "/rate.html", base + "/games.html"};
}

MakerAddresses ParseMakerAddresses(std::string_view text, const MakerAddresses& defaults) {
    MakerAddresses addresses = defaults;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            Platform::Log::Warning("maker addresses: a line without '=' is skipped");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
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

namespace {

std::string& MakerWebAddress() {
    static std::string address(defaultWebAddress);
    return address;
}

}  // namespace

void SetMakerWebAddress(std::string_view webAddress) {
    MakerWebAddress() = std::string(webAddress);
}

MakerAddresses ShippedMakerAddresses() {
    static const std::optional<std::string> text = [] {
        auto read = LettrixGame::ReadContentFile(LettrixGame::ContentPath("shell.conf"));
        if (!read) Platform::Log::Warning("content/shell.conf cannot be read; the server's pages are used");
        return read;
    }();
    const MakerAddresses defaults = ServerMakerAddresses(MakerWebAddress());
    return text ? ParseMakerAddresses(*text, defaults) : defaults;
}

std::string PrivacyPolicyUrl(const MakerAddresses& addresses) {
    return addresses.makerSite + "privacypolicy.php";
}

}  // namespace LettrixShell
