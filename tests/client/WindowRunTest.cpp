// The user-level check: the real `lettrix` program in a window on a virtual X display (Xvfb,
// started here on a display number it picks itself), clicked through with xdotool from the
// splash over the menu to the first move (a pass, which the computer answers with its word).
// Where to click is measured on the same screens in the headless harness, so a change of
// layout does not break the check. The screen is read from Xvfb's frame-buffer file.
#include "tests/client/AppHarness.h"

#include "platform/ImageCodecs.h"
#include "platform/PixelImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace ClientTests {
namespace {

constexpr int windowWidth = 540, windowHeight = 960;

bool IsOnPath(const std::string& program) {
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
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {}, int keptFd = -1) {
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

int RunToEnd(const std::vector<std::string>& arguments, const std::string& display) {
    Child child(arguments, {"DISPLAY=" + display});
    return child.Wait(std::chrono::seconds(10));
}

// Reads the X screen from the XWD file that Xvfb keeps in its frame-buffer folder.
std::optional<Platform::PixelImage> ReadXwdScreen(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto field = [&](std::size_t index) -> std::uint32_t {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + index * 4;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    if (bytes.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7), bitsPerPixel = field(11),
                        bytesPerLine = field(12), colours = field(19);
    const std::size_t start = headerSize + std::size_t{colours} * 12;
    if (bitsPerPixel != 32 || bytes.size() < start + std::size_t{bytesPerLine} * height) return std::nullopt;
    Platform::PixelImage image(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * bytesPerLine + x * 4;
            const std::uint32_t value = byteOrder == 0
                                            ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                                            : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
            image.Set(static_cast<int>(x), static_cast<int>(y),
                      Platform::Color{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                      static_cast<std::uint8_t>(value), 255});
        }
    }
    return image;
}

// Where the player clicks, measured on the same screens in the headless harness at window size.
struct ClickPoints {
    Platform::Vector2 playComputer, newGame, skipTurn;
};

ClickPoints MeasureClickPoints() {
    Platform::AppOptions options = GameTests::SmallHeadless();
    options.width = windowWidth;
    options.height = windowHeight;
    Platform::HeadlessApp app(Platform::FakeClock{}, 1, options);
    LettrixGame::Lettrix::Reset();
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    LettrixClient::RegisterMenuScreen(app.GetWorld());
    ClickPoints points;
    app.LoadScene("NewMenu");
    app.RunFrames(2);
    points.playComputer = app.ScreenCentreOf("PlayComputer").value_or(Platform::Vector2{});
    app.Tap("PlayComputer");
    app.RunFrames(2);
    points.newGame = app.ScreenCentreOf("PlayButton").value_or(Platform::Vector2{});
    app.LoadScene("Game");
    app.RunFrames(2);
    points.skipTurn = app.ScreenCentreOf("SkipTurn").value_or(Platform::Vector2{});
    return points;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// A log line that names a board cell, "debug: I J", as the computer's move writes it.
bool HasCellLine(const std::string& text) {
    for (std::size_t at = text.find("debug: "); at != std::string::npos; at = text.find("debug: ", at + 1)) {
        const std::string_view rest = std::string_view(text).substr(at + 7);
        if (rest.size() >= 4 && rest[0] >= '0' && rest[0] <= '4' && rest[1] == ' ' && rest[2] >= '0' && rest[2] <= '4' && rest[3] == '\n')
            return true;
    }
    return false;
}

bool IsTeal(Platform::Color c) { return std::abs(c.r - 0x2A) < 24 && std::abs(c.g - 0x9D) < 24 && std::abs(c.b - 0x8F) < 24; }

TEST(WindowRun, ClicksFromTheSplashOverTheMenuToTheFirstMove) {
    if (!IsOnPath("Xvfb") || !IsOnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/debian-packages.txt)";
    const ClickPoints points = MeasureClickPoints();
    ASSERT_GT(points.playComputer.x, 0);
    ASSERT_GT(points.skipTurn.x, 0);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lettrix-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "fb");
    std::filesystem::create_directories(dir / "data");

    // Xvfb picks a free display number and writes it to the pipe.
    int displayPipe[2];
    ASSERT_EQ(::pipe(displayPipe), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "540x960x24", "-fbdir", (dir / "fb").string(),
                "-nolisten", "tcp"},
               {}, displayPipe[1]);
    ::close(displayPipe[1]);
    ASSERT_TRUE(xvfb.IsStarted());
    std::string number;
    pollfd wait{displayPipe[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
        char buffer[16];
        const ssize_t got = ::read(displayPipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(displayPipe[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not report its display";
    const std::string display = ":" + number.substr(0, number.find('\n'));

    Child game({LETTRIX_PROGRAM, "--data-dir", (dir / "data").string()}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(game.IsStarted());
    const std::filesystem::path log = dir / "data" / "lettrix.log";
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("scene \"Splash\" is active") != std::string::npos; }, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("scene \"NewMenu\" is active") != std::string::npos; }, std::chrono::seconds(15)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const auto click = [&](Platform::Vector2 at) {
        return RunToEnd(
            {"xdotool", "mousemove", std::to_string(static_cast<int>(at.x)), std::to_string(static_cast<int>(at.y)), "click", "1"},
            display);
    };
    const std::optional<Platform::PixelImage> menu = ReadXwdScreen(dir / "fb" / "Xvfb_screen0");
    ASSERT_TRUE(menu.has_value());
    // The button's teal beside its caption.
    EXPECT_TRUE(IsTeal(menu->At(static_cast<int>(points.playComputer.x) - 195, static_cast<int>(points.playComputer.y))));
    if (const auto menuPng = Platform::EncodePng(*menu))
        std::ofstream("window-menu.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(menuPng->data()), static_cast<std::streamsize>(menuPng->size()));

    ASSERT_EQ(click(points.playComputer), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_EQ(click(points.newGame), 0);
    ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("scene \"Game\" is active") != std::string::npos; }, std::chrono::seconds(15)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the loading screen goes, the cells fall into place
    const std::size_t logBeforeMove = ReadText(log).size();
    ASSERT_EQ(click(points.skipTurn), 0);
    // The computer answers: its move's cell is logged, and its word lights up on the board.
    EXPECT_TRUE(WaitFor([&] { return HasCellLine(ReadText(log).substr(logBeforeMove)); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::optional<Platform::PixelImage> board = ReadXwdScreen(dir / "fb" / "Xvfb_screen0");
    ASSERT_TRUE(board.has_value());
    EXPECT_NE(*board, *menu);
    const auto png = Platform::EncodePng(*board);
    ASSERT_TRUE(png.has_value());
    std::ofstream("window-run.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

    game.Stop();
    xvfb.Stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ClientTests
