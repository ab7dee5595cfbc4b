// The server's hot paths without the network: the move check, the end test, a computer move,
// the checkpoint encoding and the token hash.
#include "server/Credentials.h"
#include "server/Dictionary.h"
#include "server/GameTable.h"
#include "server/MoveCheck.h"

#include "engine/ContentFiles.h"
#include "engine/MoveSearch.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <random>

namespace {

using namespace LettrixServer;

const Dictionary& Words() {
    static const Dictionary dictionary(LettrixGame::ContentDir());
    return dictionary;
}

// A position some moves into a game: both sides played the first word the end test finds.
GameTable MidGame(int moves) {
    std::mt19937_64 random(5);
    GameTable table(1, u"книга", 0, random);
    for (int k = 0; k < moves; ++k) {
        const auto move = FirstMove(Words().Tries().Forward(), table.Letters(), table.UsedWords());
        if (!move) break;
        table.PlayWord(move->r, move->x, move->c, move->word);
    }
    return table;
}

void BM_MoveCheckAccepted(benchmark::State& state) {
    const GameTable table = MidGame(4);
    const auto move = FirstMove(Words().Tries().Forward(), table.Letters(), table.UsedWords());
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Check(Words().MainWords(), move->r, move->x, move->c, move->word));
    }
}
BENCHMARK(BM_MoveCheckAccepted);

void BM_EndTest(benchmark::State& state) {
    const GameTable table = MidGame(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(AnyMoveExists(Words().Tries().Forward(), table.Letters(), table.UsedWords()));
}
BENCHMARK(BM_EndTest)->Arg(0)->Arg(8)->Arg(12)->Arg(16)->Arg(18);

// The end test as a table runs it: the move found after the turn before is checked again (a
// kept move the last turn used up is replaced by one walk, in the first iteration).
void BM_EndTestWithKeptMove(benchmark::State& state) {
    const int moves = static_cast<int>(state.range(0));
    std::optional<FoundMove> known;
    const GameTable before = MidGame(moves - 1);
    AnyMoveExists(Words().Tries().Forward(), before.Letters(), before.UsedWords(), known);
    const GameTable table = MidGame(moves);
    for (auto _ : state)
        benchmark::DoNotOptimize(AnyMoveExists(Words().Tries().Forward(), table.Letters(), table.UsedWords(), known));
}
BENCHMARK(BM_EndTestWithKeptMove)->Arg(8)->Arg(12)->Arg(16)->Arg(18);

void BM_ComputerMoveDifficulty3(benchmark::State& state) {
    const GameTable table = MidGame(static_cast<int>(state.range(0)));
    const auto grid = ToEngineGrid(table.Letters());
    for (auto _ : state) {
        benchmark::DoNotOptimize(LettrixGame::FindBestTurn(Words().Tries().ForSearch(), grid, table.UsedWords(), 3));
    }
}
BENCHMARK(BM_ComputerMoveDifficulty3)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_CheckpointEncode(benchmark::State& state) {
    const GameTable table = MidGame(10);
    for (auto _ : state) benchmark::DoNotOptimize(table.Encode());
    state.counters["bytes"] = static_cast<double>(table.Encode().size());
}
BENCHMARK(BM_CheckpointEncode);

void BM_TokenHashCheck(benchmark::State& state) {
    InitCrypto();
    const Token token = NewToken();
    const TokenHash stored = HashToken(token);
    for (auto _ : state) benchmark::DoNotOptimize(SameHash(stored, HashToken(token)));
}
BENCHMARK(BM_TokenHashCheck);

}  // namespace

BENCHMARK_MAIN();
