/*
 * Chooses the folder where browsing starts and lists one folder's contents. The start folder is
 * worked out from environment variables and one line of a configuration file, and each missing
 * piece falls back to something simpler. Listing walks the folder once, filters by name and kind,
 * then sorts. The two public functions share no state, so neither depends on the other having run.
 */
#include "platform/PictureFolder.h"

#include "platform/PhotoFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace Platform {
namespace {

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::path(".");
}

// A line XDG_PICTURES_DIR="$HOME/Pictures": the value in quotes, $HOME at its start only.
std::filesystem::path PicturesFromUserDirs(const std::filesystem::path& file, const std::filesystem::path& home) {
    // A file that cannot be opened fails the first getline, so it ends in the same empty path as a
    // file without the key.
    std::ifstream in(file);
    std::string line;
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // "$HOME/Pictures" leaves "/Pictures" after substr(5). relative_path drops that slash,
        // because appending an absolute path would replace home instead of extending it.
        if (value.rfind("$HOME", 0) == 0) return home / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

}  // namespace

std::filesystem::path PicturesFolder() {
    const std::filesystem::path home = Home();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path configFolder =
        config != nullptr && *config == '/' ? std::filesystem::path(config) : home / ".config";
    const std::filesystem::path pictures = PicturesFromUserDirs(configFolder / "user-dirs.dirs", home);
    std::error_code failure;
    // user-dirs names the home folder itself when the user has no pictures folder.
    if (!pictures.empty() && std::filesystem::is_directory(pictures, failure)) return pictures;
    return home;
}

std::vector<FolderEntry> ListPictureFolder(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code failure;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, failure);
    // An error while advancing ends the walk, and the entries gathered so far are still sorted and
    // returned.
    for (; !failure && it != std::filesystem::directory_iterator(); it.increment(failure)) {
        const std::filesystem::path& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code kind;
        if (it->is_directory(kind)) entries.push_back({name, path, true});
        else if (it->is_regular_file(kind) && IsPictureFileName(path)) entries.push_back({name, path, false});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.isFolder != b.isFolder) return a.isFolder;
        // Names compare byte by byte, so "Z.png" comes before "a.png".
        return a.name < b.name;
    });
    return entries;
}

}  // namespace Platform
