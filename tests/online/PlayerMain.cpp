// The second player of the two-player game, in a process of its own (the shared game record is
// one per process): signs in against the server at the given HTTP port, finds a game, plays it
// to the end through the pointer and prints one line with what it saw.
#include "tests/online/OnlinePlayer.h"

#include "engine/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: lettrix-online-player HTTP_PORT [DATA_DIR_TO_SIGN_IN_FROM]\n");
        return 2;
    }
    // With a data folder to copy: only sign in with that account, stay a moment and leave.
    const std::optional<std::filesystem::path> copyFrom =
        argc == 3 ? std::optional<std::filesystem::path>(argv[2]) : std::nullopt;
    OnlineTests::OnlinePlayer player(static_cast<std::uint16_t>(std::atoi(argv[1])), copyFrom);
    if (!player.StartAndSignIn()) return 3;
    std::printf("signed-in account=%d\n", LettrixGame::Lettrix::userID);
    std::fflush(stdout);
    if (copyFrom) {
        player.PumpFor(3s);
        return 0;
    }
    if (!player.FindOpponent(60s)) return 4;
    if (!player.PlayToEnd()) return 5;
    player.PumpFor(500ms);
    LettrixGame::Game* game = player.Screen();
    std::printf("result account=%d status=%d exp=%d score=%s opponent=%s\n", LettrixGame::Lettrix::userID,
                LettrixGame::Lettrix::gameOverStatus, LettrixGame::Lettrix::userExp,
                LettrixGame::Utf16ToUtf8(game->playerScores->text).c_str(),
                LettrixGame::Utf16ToUtf8(game->botScores->text).c_str());
    std::fflush(stdout);
    // The game-over window's "Меню" leads back; the player then leaves.
    player.App().Tap("OKToMenu");
    player.PumpFor(1s);
    return 0;
}
