// The folders a photo chooser starts in and shows: the user's pictures folder after the XDG
// user-dirs file (XDG_PICTURES_DIR), else the home folder, and one folder's sub-folders and
// picture files.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs) names the pictures folder;
// when it names none, or one that does not exist, the home folder; without HOME, ".".
std::filesystem::path PicturesFolder();

struct FolderEntry {
    std::string name;  // as the file system spells it (UTF-8)
    std::filesystem::path path;
    bool isFolder = false;
};

// Sub-folders first, then JPEG and PNG files, each by name; hidden entries and anything that
// cannot be read are left out. An unreadable folder gives an empty list.
std::vector<FolderEntry> ListPictureFolder(const std::filesystem::path& folder);

}  // namespace Platform
