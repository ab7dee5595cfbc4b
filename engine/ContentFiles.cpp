// Locates shipped content; an installed copy can be pointed at with LETTRIX_CONTENT_DIR.
#include "engine/ContentFiles.h"

#include "engine/ContentRoot.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace LettrixGame {

std::filesystem::path ContentDir() {
    if (const char* overridden = std::getenv("LETTRIX_CONTENT_DIR"); overridden != nullptr && *overridden != '\0') {
        return overridden;
    }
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
