// Whole-file writes that never leave a half-written file: write a temporary file beside the
// target, flush it to disk, then rename it over the target.
#pragma once
#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct AtomicWriteOptions {
    mode_t mode = 0644;  // permissions of the new file, set before it gets its name
    // Runs after the temporary file is flushed and before the rename; returning false stops
    // there, as a crash would (tests use it). The temporary file is left behind.
    std::function<bool(const std::filesystem::path& temporary)> beforeRename;
};

// False (with a log line) when any step fails; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteOptions& options = {});

// The whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Removes temporary files a crash left beside `path`.
void RemoveLeftoverTemporaries(const std::filesystem::path& path);

}  // namespace Platform
