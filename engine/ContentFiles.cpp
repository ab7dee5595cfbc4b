// Locates shipped content: LETTRIX_CONTENT_DIR, else an installed copy beside the program, else the
// source tree (a program run from its build folder).
#include "engine/ContentFiles.h"

#include "engine/ContentRoot.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace LettrixGame {
namespace {

// An installed program lives in PREFIX/bin (a game in PREFIX/games) and its content in
// PREFIX/share/NAME, the program's own folder (the server's package ships one of its own), or
// else in the game's, PREFIX/share/lettrix.
// Found from the program's real path, so the content moves with the installed tree.
std::optional<std::filesystem::path> InstalledContentDir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return std::nullopt;
    const std::filesystem::path share = program.parent_path().parent_path() / "share";
    for (const std::filesystem::path& name : {program.filename(), std::filesystem::path("lettrix")}) {
        const std::filesystem::path dir = share / name;
        if (std::filesystem::is_directory(dir / "words", error)) return dir;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path ContentDir() {
    if (const char* overridden = std::getenv("LETTRIX_CONTENT_DIR"); overridden != nullptr && *overridden != '\0') {
        return overridden;
    }
    static const std::optional<std::filesystem::path> installed = InstalledContentDir();
    if (installed) return *installed;
    return std::filesystem::path(sourceContentDir);
}

std::filesystem::path ContentPath(std::string_view relative) {
    return ContentDir() / relative;
}

std::optional<std::string> ReadContentFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace LettrixGame
