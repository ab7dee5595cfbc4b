// The maker's web site and the two store pages the app links to, read from the settings file
// that ships in content/ (content/shell.conf), so a release can point elsewhere without a build.
#pragma once
#include <string>
#include <string_view>

namespace LettrixShell {

struct MakerAddresses {
    std::string makerSite = "https://lettrix.example.org/";  // ends with a slash
    std::string appStorePage = "https://store.example.org/apps/lettrix";
    std::string makerStorePage = "https://store.example.org/developers/lettrix";
};

// "key = value" lines; "#" starts a comment line. Unknown keys and a value that is not an http(s)
// link are skipped with a log line, keeping the built-in address for that key.
MakerAddresses ParseMakerAddresses(std::string_view text);

// The shipped file, read once per process; the built-in addresses when it cannot be read.
const MakerAddresses& ShippedMakerAddresses();

// The privacy-policy page on the maker's site.
std::string PrivacyPolicyUrl(const MakerAddresses& addresses);

}  // namespace LettrixShell
