// Where the app keeps its files, after the XDG base directories: settings and server.conf in
// the config folder, the log in the state folder, everything else (pictures, the credential
// file, the saved game) in the data folder. --data-dir puts all three in one folder.
#pragma once
#include <filesystem>
#include <string_view>

namespace Platform {

struct AppFolders {
    std::filesystem::path config;  // $XDG_CONFIG_HOME/lettrix, else ~/.config/lettrix
    std::filesystem::path state;   // $XDG_STATE_HOME/lettrix, else ~/.local/state/lettrix
    std::filesystem::path data;    // $XDG_DATA_HOME/lettrix, else ~/.local/share/lettrix

    static AppFolders InOne(const std::filesystem::path& folder);
    // From the environment; without HOME, all three are ./.lettrix.
    static AppFolders Default();
};

inline constexpr std::string_view settingsFileName = "settings.txt";
inline constexpr std::string_view serverConfigFileName = "server.conf";
inline constexpr std::string_view logFileName = "lettrix.log";

// Earlier versions kept every file in the data folder. Each config and log file found there is
// moved once to its new folder: copied and flushed beside its new name, renamed into place, and
// only then removed from the old place. A file already at its new place is never overwritten
// (the old copy then stays where it is). Creates the folders (mode 0700).
void MoveFilesOfEarlierVersions(const AppFolders& folders);

}  // namespace Platform
