// The maker's web site and the two pages the app links to (rating the game, the maker's games).
// By default they are pages of the configured game server's HTTP side; content/shell.conf may
// point each elsewhere without a build.
#pragma once
#include <string>
#include <string_view>

namespace LettrixShell {

inline constexpr std::string_view defaultWebAddress = "http://127.0.0.1:8284";

struct MakerAddresses {
    std::string makerSite = std::string(defaultWebAddress) + "/";  // ends with a slash
    std::string appStorePage = std::string(defaultWebAddress) + "/rate.html";
    std::string makerStorePage = std::string(defaultWebAddress) + "/games.html";
};

// The pages of the server at `webAddress` (scheme and host, no trailing slash).
MakerAddresses ServerMakerAddresses(std::string_view webAddress);

// "key = value" lines; "#" starts a comment line. Unknown keys and a value that is not an http(s)
// link are skipped with a log line, keeping the default address for that key.
MakerAddresses ParseMakerAddresses(std::string_view text, const MakerAddresses& defaults = {});

// The game server's web address the defaults are taken from; the app sets it from its server
// settings.
void SetMakerWebAddress(std::string_view webAddress);

// The shipped file's addresses over the current server's pages; the file is read once per process.
MakerAddresses ShippedMakerAddresses();

// The privacy-policy page on the maker's site.
std::string PrivacyPolicyUrl(const MakerAddresses& addresses);

}  // namespace LettrixShell
