// One frame of the game screen mid-game (update and software draw at 540 x 960), the figure
// behind the 30 frames per second of the game screen.
#include "content/screens/GameScreen.h"

#include "game/Board.h"
#include "game/Game.h"
#include "game/GameText.h"

#include "engine/Lettrix.h"

#include "engine/ContentFiles.h"

#include "platform/HeadlessApp.h"
#include "platform/SceneView.h"

#include <benchmark/benchmark.h>

namespace {

using LettrixGame::Lettrix;

// A two-person game with a few words played, as the board looks in the middle of a game.
void StartMidGame(Platform::HeadlessApp& app, int movesPlayed) {
    Lettrix::Reset();
    Lettrix::gameMode = 2;
    LettrixScreens::RegisterGameScreen(app.GetWorld());
    app.LoadScene(LettrixScreens::gameScene);
    app.RunFor(std::chrono::seconds(2));
    LettrixGame::Game& game = *app.Find("Game")->GetComponent<LettrixGame::Game>();
    for (int k = 0; k < movesPlayed; ++k) {
        const std::optional<LettrixGame::Turn> turn = Lettrix::GetTurn();
        if (!turn) break;
        game.playerSqr = {turn->i, turn->j};
        (*Lettrix::field)(turn->i, turn->j) = turn->c;
        (*Lettrix::colors)(turn->i, turn->j) = 2;
        game.word->text = turn->wrd;
        game.AcceptTurn();
        app.RunFrames(3);
    }
    app.RunFor(std::chrono::seconds(1));
}

Platform::AppOptions Options() {
    Platform::AppOptions options;
    options.fontDir = LettrixGame::ContentPath("fonts");
    options.logsToFile = false;
    return options;
}

void BM_GameScreenFrame(benchmark::State& state) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, Options());
    StartMidGame(app, 6);
    for (auto _ : state) app.RunFrames(1);
    state.counters["words"] = static_cast<double>(Lettrix::lastWord);
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond);

// The same frame with a cell chosen and the letter keyboard open over the board.
void BM_GameScreenFrameWithKeyboard(benchmark::State& state) {
    Platform::HeadlessApp app(Platform::FakeClock{}, 7, Options());
    StartMidGame(app, 6);
    const auto& squares = app.Find("Field")->GetComponent<LettrixGame::FieldScript>()->squares;
    for (int32_t x = 0; x < squares.Width(); ++x)
        for (int32_t y = 0; y < squares.Height(); ++y)
            if ((*Lettrix::colors)(x, y) == 1 && !app.Find("LetterBoard")->ActiveSelf()) {
                const Platform::Rect cell = Platform::ScreenRectOf(app.GetWorld(), *squares(x, y), {540, 960});
                app.Click({cell.x + cell.width / 2, cell.y + cell.height / 2});
            }
    app.RunFrames(10);
    for (auto _ : state) app.RunFrames(1);
    state.counters["keyboard"] = app.Find("LetterBoard")->ActiveSelf() ? 1 : 0;
}
BENCHMARK(BM_GameScreenFrameWithKeyboard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
