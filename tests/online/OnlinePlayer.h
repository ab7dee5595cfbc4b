// One player of an online game: the whole app in the headless harness, pointed at a
// lettrix-server on loopback through the data folder's "server.conf", paced so that the fake
// clock stays near the real network (a frame, then a short sleep), and driven through the
// pointer like a person.
#pragma once
#include "tests/client/AppHarness.h"
#include "tests/game/GameTestApp.h"
#include "tests/server/TempDir.h"

#include "game/Game.h"

#include "engine/Lettrix.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace OnlineTests {

using namespace std::chrono_literals;
using LettrixGame::Lettrix;

inline void WriteServerConfig(const std::filesystem::path& dataDir, std::uint16_t httpPort) {
    std::ofstream file(dataDir / "server.conf");
    file << "host = 127.0.0.1\nweb_address = http://127.0.0.1:" << httpPort << "\nreceive_pause_ms = 10\n";
}

class OnlinePlayer {
public:
    // `copyFrom`: another player's data folder whose settings and credentials this one starts
    // with (the same account on a second device).
    explicit OnlinePlayer(std::uint16_t httpPort, const std::optional<std::filesystem::path>& copyFrom = std::nullopt) {
        if (copyFrom)
            for (const char* name : {"settings.txt", "credentials"})
                std::filesystem::copy_file(*copyFrom / name, dir_.Path() / name,
                                           std::filesystem::copy_options::overwrite_existing);
        WriteServerConfig(dir_.Path(), httpPort);
        harness_.emplace(dir_.Path());
    }

    // The app closed and started again on the same data folder.
    void Restart() {
        harness_.reset();
        harness_.emplace(dir_.Path());
        harness_->StartFromSplash();
    }

    ClientTests::AppHarness& Harness() { return *harness_; }
    Platform::HeadlessApp& App() { return harness_->App(); }
    LettrixClient::ClientLogic* Client() { return harness_->Client(); }
    const std::filesystem::path& DataDir() const { return dir_.Path(); }

    // Frames, each followed by a short real pause, until `done` holds or `realTime` passes.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds realTime = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + realTime;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            App().RunFrames(1);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    void PumpFor(std::chrono::milliseconds realTime) {
        Pump([] { return false; }, realTime);
    }

    bool IsSignedIn() {
        LettrixClient::ClientLogic* client = Client();
        return client != nullptr && !client->noConnection && Lettrix::isLoggedIn;
    }

    // From the splash until the connection task has signed in and a ping was answered.
    bool StartAndSignIn() {
        harness_->StartFromSplash();
        return Pump([this] { return IsSignedIn(); });
    }

    // The online menu's search, until the board of the new table is in place.
    bool FindOpponent(std::chrono::milliseconds realTime = 30s) {
        if (!App().Tap("PlayOnline")) return false;
        App().RunFrames(2);
        if (!App().Tap("FindGame")) return false;
        return WaitForBoard(realTime);
    }

    bool WaitForBoard(std::chrono::milliseconds realTime = 30s) {
        if (!Pump(
                [this] {
                    return App().ActiveScene() == "Game" && !harness_->IsShowing("LoadingScreen") &&
                           Screen() != nullptr;
                },
                realTime))
            return false;
        App().RunFor(2s);  // the cells fall into place
        return true;
    }

    LettrixGame::Game* Screen() {
        Platform::GameObject* object = App().Find("Game");
        return object != nullptr ? object->GetComponent<LettrixGame::Game>() : nullptr;
    }

    // Words and skips on both lists: grows by one with every echoed move.
    int AppliedMoves() {
        LettrixGame::Game* game = Screen();
        if (game == nullptr) return 0;
        const auto lines = [](const Platform::TextLabel* label) {
            return label == nullptr ? 0 : static_cast<int>(std::count(label->text.begin(), label->text.end(), u'\n'));
        };
        return lines(game->playerWords) + lines(game->botWords);
    }

    bool IsGameOver() {
        LettrixGame::Game* game = Screen();
        return game != nullptr && game->IsGameOverShown();
    }

    bool IsOwnMove() {
        LettrixGame::Game* game = Screen();
        if (game == nullptr || !game->isPlayerTurn || game->isVisualizing) return false;
        return !Lettrix::myTurn[0] && !Lettrix::opponentTurn[0];
    }

    // Plays the engine's move (or a skip) through the pointer and waits for its echo.
    bool PlayOneMove() {
        const int before = AppliedMoves();
        Lettrix::difficulty = 3;
        const std::optional<LettrixGame::Turn> turn = Lettrix::GetTurn();
        if (turn) {
            GameTests::GameDriver(App()).PlayMove(*turn);
        } else if (!App().Tap("SkipTurn")) {
            return false;
        }
        return Pump([&] { return AppliedMoves() > before || IsGameOver(); });
    }

    // Every own move until the game-over window shows; false if the game stalls.
    bool PlayToEnd(int* ownMoves = nullptr) {
        for (int moves = 0; moves < 60; ++moves) {
            if (!Pump([this] { return IsGameOver() || IsOwnMove(); }, 90s)) {
                ReportStall();
                return false;
            }
            if (IsGameOver()) {
                if (ownMoves != nullptr) *ownMoves = moves;
                return true;
            }
            if (!PlayOneMove()) return false;
        }
        return false;
    }

    // What a stalled game looks like, for the test's output.
    void ReportStall() {
        LettrixGame::Game* game = Screen();
        std::fprintf(
            stderr, "stalled: screen=%d own=%d visualizing=%d shared own=%d status=%d queued=%d/%d moves=%d\n",
            game != nullptr, game != nullptr && game->isPlayerTurn, game != nullptr && game->isVisualizing,
            Lettrix::isPlayerTurn, Lettrix::gameOverStatus, Lettrix::myTurn[0].has_value(),
            Lettrix::opponentTurn[0].has_value(),
            game != nullptr
                ? static_cast<int>(std::count(game->playerWords->text.begin(), game->playerWords->text.end(), u'\n') +
                                   std::count(game->botWords->text.begin(), game->botWords->text.end(), u'\n'))
                : -1);
    }

private:
    LettrixServer::TempDir dir_;
    std::optional<ClientTests::AppHarness> harness_;
};

}  // namespace OnlineTests
