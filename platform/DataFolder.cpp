// Paths are checked part by part, so "a/../../b" is refused as well as "../b".
#include "platform/DataFolder.h"

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace Platform {

// Maps names to paths under root_ and reads, writes, tests and deletes files there. PathOf is the
// gate: the four file methods go through it and give up on nullopt. The constructor creates the
// folder and narrows its permissions to the owner; when creation fails it logs the error and
// leaves the permissions alone.
DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code error;
    std::filesystem::create_directories(root_, error);
    if (error) {
        Log::Error("cannot create the data folder " + root_.string() + ": " + error.message());
        return;
    }
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
}

std::filesystem::path DataFolder::DefaultRoot() {
    return AppFolders::Default().data;
}

std::optional<std::filesystem::path> DataFolder::PathOf(std::string_view name) const {
    while (name.starts_with('/')) name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    const std::filesystem::path relative(name);
    for (const auto& part : relative)
        if (part == ".." || part == ".") return std::nullopt;
    // The leading slashes had to go first: appending an absolute path with / would replace root_,
    // so "/a/b" would name a place outside the folder.
    return root_ / relative;
}

bool DataFolder::Exists(std::string_view name) const {
    const auto path = PathOf(name);
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

std::optional<std::string> DataFolder::Read(std::string_view name) const {
    const auto path = PathOf(name);
    if (!path) return std::nullopt;
    return ReadWholeFile(*path);
}

bool DataFolder::Write(std::string_view name, std::string_view bytes) const {
    const auto path = PathOf(name);
    if (!path) {
        Log::Warning("refused to write outside the data folder: \"" + std::string(name) + "\"");
        return false;
    }
    std::error_code error;
    // A name may hold subfolders: "a/b.txt" needs root_/a to exist before the file is written.
    std::filesystem::create_directories(path->parent_path(), error);
    return WriteFileAtomically(*path, bytes, {.mode = 0600, .beforeRename = {}});
}

bool DataFolder::Delete(std::string_view name) const {
    const auto path = PathOf(name);
    std::error_code error;
    // remove gives false when nothing was there, so true means something was really deleted.
    return path && std::filesystem::remove(*path, error);
}

}  // namespace Platform
