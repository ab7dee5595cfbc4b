// POSIX calls, because the C++ streams can neither fsync nor set a mode before the file exists.
#include "platform/AtomicFile.h"

#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Platform {
namespace {

// Replaces files in one step and reads them back whole. A write goes to a uniquely named neighbour
// of the target, which gets its mode and its bytes, is flushed and only then renamed, after which
// the folder is flushed too. The marker in the name ties the writer to the clean-up, which finds
// leftovers by it, so both must keep using the same one.
constexpr std::string_view temporaryMarker = ".tmp-";

// write may take only part of the bytes or be interrupted by a signal. The loop drops what was
// taken and goes on with the remainder; an empty input succeeds at once.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // makes the rename itself durable
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const AtomicWriteOptions& options) {
    // The temporary file lies in the target's own folder because rename replaces a file in one
    // step only within one file system.
    std::string pattern = path.string() + std::string(temporaryMarker) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Created readable by its owner alone, so the contents are not exposed before fchmod sets the
    // wanted mode.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::Error("cannot create a temporary file beside " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    const std::filesystem::path temporary(name.data());
    const bool isWritten = ::fchmod(fd, options.mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close may overwrite errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!isWritten) {
        Log::Error("cannot write " + temporary.string() + ": " + std::strerror(savedErrno));
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    if (options.beforeRename && !options.beforeRename(temporary)) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Log::Error("cannot rename " + temporary.string() + " to " + path.string() + ": " + std::strerror(errno));
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // The new file is already in place here, so a failed folder flush does not turn the result
    // into false.
    SyncDirectory(path.parent_path());
    return true;
}

// An empty file gives an empty string, which callers can tell from nullopt.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

// For settings.txt the prefix is "settings.txt.tmp-", so the file itself and other files'
// leftovers stay. Do not call it during a write to the same path: it would delete that write's
// temporary file too.
void RemoveLeftoverTemporaries(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
    const std::string prefix = path.filename().string() + std::string(temporaryMarker);
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().filename().string().starts_with(prefix)) std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace Platform
