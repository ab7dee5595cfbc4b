// What the app costs while nothing moves on its screen: the real `lettrix` program in a window
// on a virtual X display (Xvfb, software drawing), its processor time read from /proc over a
// stretch of real time once the screen has settled, as a share of one core. Three screens: the
// menu signed in to a local lettrix-server (pings every few seconds), the menu without a
// server (the connection task retrying), and a still board (a game against the computer, the
// player to move, the move clock running). Each run takes about half a minute.
//
// LETTRIX_IDLE_PROGRAM names another build of the program (an older one, to compare);
// LETTRIX_IDLE_SECONDS the measured stretch (default 20).
#include "tests/client/ClickPoints.h"
#include "tests/client/WindowHarness.h"
#include "tests/server/ServerProcess.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ClientTests::ReadText;
using ClientTests::WaitFor;

std::string Program() {
    const char* other = std::getenv("LETTRIX_IDLE_PROGRAM");
    return other != nullptr && *other != '\0' ? other : LETTRIX_PROGRAM;
}

std::chrono::seconds Stretch() {
    const char* seconds = std::getenv("LETTRIX_IDLE_SECONDS");
    const int value = seconds != nullptr ? std::atoi(seconds) : 0;
    return std::chrono::seconds(value > 0 ? value : 20);
}

// User and system time of a process, in seconds.
std::optional<double> ProcessorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) user = std::atoll(field.c_str());
        if (k == 15) system = std::atoll(field.c_str());
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

enum class Screen { MenuSignedIn, MenuOffline, StillBoard };

void IdleProcessorShare(benchmark::State& state, Screen screen) {
    if (!ClientTests::IsOnPath("Xvfb") || !ClientTests::IsOnPath("xdotool")) {
        state.SkipWithError("needs Xvfb and xdotool");
        return;
    }
    const ClientTests::ClickPoints points = ClientTests::MeasureClickPoints();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lettrix-idle-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    std::optional<LettrixServer::ServerProcess> server;
    std::optional<ClientTests::RefusingPort> refusing;
    if (screen == Screen::MenuSignedIn) {
        server.emplace();
        server->Start();
        std::ofstream(dir / "data" / "server.conf")
            << "host = 127.0.0.1\nweb_address = http://127.0.0.1:" << server->HttpPort() << "\n";
    } else {
        refusing.emplace();
        std::ofstream(dir / "data" / "server.conf") << refusing->ServerConfig();
    }
    ClientTests::VirtualDisplay display(dir / "fb", ClientTests::windowWidth, ClientTests::windowHeight);
    if (!display.IsReady()) {
        state.SkipWithError("Xvfb did not report its display");
        return;
    }
    ClientTests::Child game = display.Start({Program(), "--data-dir", (dir / "data").string()});
    const std::filesystem::path log = dir / "data" / "lettrix.log";
    const auto hasLine = [&](const std::string& line) { return ReadText(log).find(line) != std::string::npos; };
    if (!WaitFor([&] { return hasLine("scene \"NewMenu\" is active"); }, 30s)) {
        state.SkipWithError("the menu did not come");
        return;
    }
    if (screen == Screen::StillBoard) {
        std::this_thread::sleep_for(1s);
        display.Click(points.playComputer);
        std::this_thread::sleep_for(1s);
        display.Click(points.newGame);
        if (!WaitFor([&] { return hasLine("scene \"Game\" is active"); }, 20s)) {
            state.SkipWithError("the board did not come");
            return;
        }
    }
    std::this_thread::sleep_for(6s);  // signed in, the loading screen gone, the cells in place
    double share = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const std::optional<double> before = ProcessorSeconds(game.Pid());
        std::this_thread::sleep_for(Stretch());
        const std::optional<double> after = ProcessorSeconds(game.Pid());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        if (!before || !after) {
            state.SkipWithError("the program ended");
            break;
        }
        share = (*after - *before) / seconds;
    }
    state.counters["core_percent"] = 100 * share;
    game.Stop();
    display.Stop();
    std::filesystem::remove_all(dir);
}

void BM_IdleMenuSignedIn(benchmark::State& state) {
    IdleProcessorShare(state, Screen::MenuSignedIn);
}
void BM_IdleMenuOffline(benchmark::State& state) {
    IdleProcessorShare(state, Screen::MenuOffline);
}
void BM_IdleStillBoard(benchmark::State& state) {
    IdleProcessorShare(state, Screen::StillBoard);
}
BENCHMARK(BM_IdleMenuSignedIn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleMenuOffline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleStillBoard)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
