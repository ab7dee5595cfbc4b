// The XDG base directories take only absolute paths; a relative value counts as unset.
#include "platform/AppFolders.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace Platform {
namespace {

constexpr int rotatedLogFiles = 3;  // lettrix.log.1 ... .3, as Log keeps them

// With the variable set to "/cfg" the result is "/cfg/lettrix"; unset, empty or relative, it is
// the fallback under home, such as "/home/player/.config/lettrix".
std::filesystem::path FromEnvironment(const char* variable, const std::filesystem::path& home,
                                      const std::filesystem::path& fallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return std::filesystem::path(value) / "lettrix";
    return home / fallback / "lettrix";
}

// A folder that already exists is no error here, and its permissions are also set to owner-only
// again. A failure to create is logged and does not stop the caller.
void MakeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("cannot create the folder " + folder.string() + ": " + error.message());
        return;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
}

// Copy, flush and rename into place, then remove the old file; false leaves the old file alone.
bool MoveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    // Nothing to move counts as success, which is the usual case once the files have been moved.
    if (!std::filesystem::is_regular_file(from, error)) return true;
    // A file already at the new place is never overwritten, so both copies stay.
    if (std::filesystem::exists(to, error)) {
        Log::Warning("kept " + from.string() + ": " + to.string() + " is already there");
        return false;
    }
    // Copied rather than renamed, because a rename cannot cross file systems and the folders may
    // lie on different ones. The old file is removed only after the new one is written, so a
    // failure at any step leaves at least one whole copy.
    const auto bytes = ReadWholeFile(from);
    if (!bytes || !WriteFileAtomically(to, *bytes, {.mode = 0600, .beforeRename = {}})) {
        Log::Warning("could not move " + from.string() + " to " + to.string() + "; it stays where it is");
        return false;
    }
    std::filesystem::remove(from, error);
    Log::Info("moved " + from.string() + " to " + to.string());
    return true;
}

}  // namespace

AppFolders AppFolders::InOne(const std::filesystem::path& folder) {
    return {folder, folder, folder};
}

AppFolders AppFolders::Default() {
    const char* home = std::getenv("HOME");
    // Without a home there is nothing to build the fallbacks on, so everything goes into one
    // folder relative to the working directory, and the XDG variables are not consulted.
    if (home == nullptr || home[0] == '\0') return InOne(".lettrix");
    const std::filesystem::path homeDir(home);
    return {FromEnvironment("XDG_CONFIG_HOME", homeDir, ".config"),
            FromEnvironment("XDG_STATE_HOME", homeDir, std::filesystem::path(".local") / "state"),
            FromEnvironment("XDG_DATA_HOME", homeDir, std::filesystem::path(".local") / "share")};
}

// The data folder is the old place of all these files. The folders are created first, since the
// comparison below needs existing paths and the copies need somewhere to go.
void MoveFilesOfEarlierVersions(const AppFolders& folders) {
    for (const auto& folder : {folders.config, folders.state, folders.data}) MakeFolder(folder);
    std::vector<std::pair<std::string, std::filesystem::path>> moves = {
        {std::string(settingsFileName), folders.config},
        {std::string(serverConfigFileName), folders.config},
        {std::string(logFileName), folders.state},
    };
    for (int number = 1; number <= rotatedLogFiles; ++number)
        moves.emplace_back(std::string(logFileName) + "." + std::to_string(number), folders.state);
    std::error_code error;
    for (const auto& [name, folder] : moves) {
        // When both are the same folder, as with InOne, each file would be found already in its
        // new place and draw a warning. Comparing on disk also catches two paths that lead to one
        // folder through a link.
        if (std::filesystem::equivalent(folder, folders.data, error)) continue;
        MoveFile(folders.data / name, folder / name);
    }
}

}  // namespace Platform
