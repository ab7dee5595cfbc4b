// The app's persistent data folder: $XDG_DATA_HOME/lettrix (or ~/.local/share/lettrix), or the
// folder given with --data-dir. Names are relative to it; a name that would leave it is refused.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class DataFolder {
public:
    // Creates the folder (mode 0700) when missing.
    explicit DataFolder(std::filesystem::path root);
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& Root() const { return root_; }
    // The full path of a name inside the folder ("/UserAvatar.jpg" and "UserAvatar.jpg" alike);
    // nullopt for an empty name or one with a ".." part.
    std::optional<std::filesystem::path> PathOf(std::string_view name) const;

    bool Exists(std::string_view name) const;
    std::optional<std::string> Read(std::string_view name) const;
    // Atomic: a reader sees the old bytes or the new ones, never a mix.
    bool Write(std::string_view name, std::string_view bytes) const;
    bool Delete(std::string_view name) const;

private:
    std::filesystem::path root_;
};

}  // namespace Platform
