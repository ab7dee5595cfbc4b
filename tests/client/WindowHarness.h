// The real `lettrix` program in a window on a virtual X display: Xvfb started on a display
// number it picks itself, the program started on it, clicks by xdotool, and the screen read
// from the frame-buffer file that Xvfb keeps.
#pragma once
#include "platform/Geometry.h"
#include "platform/ImageCodecs.h"
#include "platform/PixelImage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ClientTests {

inline bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return false;
}

// A started program that is stopped (TERM, then KILL) when it goes out of scope.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {},
          int keptFd = -1) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
        (void)keptFd;  // inherited: it was made without close-on-exec
        if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(devNull);
    }
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}
    Child& operator=(Child&& other) noexcept {
        Stop();
        pid_ = std::exchange(other.pid_, 0);
        return *this;
    }
    ~Child() { Stop(); }

    bool IsStarted() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Waits for the program to end by itself; its exit status, or -1 after the timeout.
    int Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (Wait(std::chrono::seconds(5)) == -1 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// Reads the X screen from the XWD file that Xvfb keeps in its frame-buffer folder.
inline std::optional<Platform::PixelImage> ReadXwdScreen(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto field = [&](std::size_t index) -> std::uint32_t {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + index * 4;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    if (bytes.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const std::size_t start = headerSize + std::size_t{colours} * 12;
    if (bitsPerPixel != 32 || bytes.size() < start + std::size_t{bytesPerLine} * height) return std::nullopt;
    Platform::PixelImage image(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * bytesPerLine + x * 4;
            const std::uint32_t value =
                byteOrder == 0
                    ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                    : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
            image.Set(static_cast<int>(x), static_cast<int>(y),
                      Platform::Color{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                      static_cast<std::uint8_t>(value), 255});
        }
    }
    return image;
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// One Xvfb server with one screen, its frame buffer kept in `frameBufferDir`.
class VirtualDisplay {
public:
    VirtualDisplay(const std::filesystem::path& frameBufferDir, int width, int height)
        : frameBufferDir_(frameBufferDir) {
        std::filesystem::create_directories(frameBufferDir);
        // Xvfb picks a free display number and writes it to the pipe.
        int displayPipe[2];
        if (::pipe(displayPipe) != 0) return;
        xvfb_ = Child({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0",
                       std::to_string(width) + "x" + std::to_string(height) + "x24", "-fbdir", frameBufferDir.string(),
                       "-nolisten", "tcp"},
                      {}, displayPipe[1]);
        ::close(displayPipe[1]);
        std::string number;
        pollfd wait{displayPipe[0], POLLIN, 0};
        while (xvfb_.IsStarted() && number.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
            char buffer[16];
            const ssize_t got = ::read(displayPipe[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(displayPipe[0]);
        if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
    }

    // True once Xvfb has reported its display.
    bool IsReady() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

    // A program on this display, without sound, and with a session bus that is not there: its
    // turn notices never reach a desktop the tests run on. Leak reports are off for it: under a
    // real X display SDL loads D-Bus and the X libraries, whose own allocations outlive the
    // program; the headless suites check the app's code for leaks.
    Child Start(const std::vector<std::string>& arguments) const {
        return Child(arguments, {"DISPLAY=" + name_, "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=detect_leaks=0",
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/lettrix-test-bus"});
    }

    // A person's click: the button is held for a tenth of a second, several frames (the board
    // reads a held pointer, so a press and release within one frame would not reach it).
    bool Click(Platform::Vector2 at) const {
        Child xdotool({"xdotool", "mousemove", std::to_string(static_cast<int>(at.x)),
                       std::to_string(static_cast<int>(at.y)), "mousedown", "1", "sleep", "0.1", "mouseup", "1"},
                      {"DISPLAY=" + name_});
        return xdotool.Wait(std::chrono::seconds(10)) == 0;
    }

    // Keys pressed one after another, a few frames apart ("Escape", "shift+Tab", "Return").
    bool PressKeys(const std::vector<std::string>& keys) const {
        std::vector<std::string> arguments = {"xdotool", "key", "--delay", "200"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Child xdotool(arguments, {"DISPLAY=" + name_});
        return xdotool.Wait(std::chrono::seconds(10)) == 0;
    }

    std::optional<Platform::PixelImage> Screen() const { return ReadXwdScreen(frameBufferDir_ / "Xvfb_screen0"); }

    void Stop() { xvfb_.Stop(); }

private:
    std::filesystem::path frameBufferDir_;
    Child xvfb_;
    std::string name_;
};

// One `lettrix` program in a window on a virtual display of its own, with the data folder
// dir/data; prepare writes what that folder needs before the program starts.
struct AppWindow {
    std::filesystem::path data;
    VirtualDisplay display;
    Child program;

    AppWindow(const std::filesystem::path& dir, int width, int height,
              const std::function<void(const std::filesystem::path&)>& prepare = {})
        : data(dir / "data"), display(dir / "fb", width, height) {
        std::filesystem::create_directories(data);
        if (prepare) prepare(data);
        if (display.IsReady()) program = display.Start({LETTRIX_PROGRAM, "--data-dir", data.string()});
    }
    std::string Log() const { return ReadText(data / "lettrix.log"); }
    bool LogHas(std::string_view text, std::size_t from = 0) const {
        const std::string log = Log();
        return log.size() > from && log.find(text, from) != std::string::npos;
    }
};

}  // namespace ClientTests
