// The word engine on the shipped lists: building the tries (the app's start-up path), the
// computer's move on self-play positions, and the player's word check.
#include "engine/ContentFiles.h"
#include "engine/EngineLog.h"
#include "engine/Lettrix.h"
#include "engine/MoveSearch.h"
#include "engine/Scoring.h"
#include "engine/SearchIndex.h"
#include "engine/SelfPlay.h"
#include "engine/WordListFile.h"
#include "engine/WordTries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace LettrixGame {
namespace {

const std::u16string& ShippedList(std::string_view file) {
    static std::u16string bot;
    static std::u16string full;
    std::u16string& text = file == botWordListFile ? bot : full;
    if (text.empty()) {
        WordListLoad load = LoadWordList(ContentPath(file));
        if (!load.text) {
            std::fprintf(stderr, "cannot load %s: %s\n", std::string(file).c_str(), load.error.c_str());
            std::exit(1);
        }
        text = std::move(*load.text);
    }
    return text;
}

void BM_BuildTries(benchmark::State& state) {
    const std::u16string& bot = ShippedList(botWordListFile);
    const std::u16string& full = ShippedList(fullWordListFile);
    std::size_t bytes = 0;
    for (auto _ : state) {
        WordTries tries;
        tries.AddList(bot);
        tries.AddList(full);
        bytes = tries.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildTries)->Unit(benchmark::kMillisecond);

// The app's record at start-up: both of its tries from both lists, and its search index.
void BM_BuildRecordTries(benchmark::State& state) {
    const std::u16string& bot = ShippedList(botWordListFile);
    const std::u16string& full = ShippedList(fullWordListFile);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Lettrix::Reset();
        for (const std::u16string* list : {&bot, &full}) {
            Lettrix::dict = *list;
            Lettrix::BuildTree();
            Lettrix::BuildInvertedTree();
        }
        const SearchIndex index(Lettrix::root.Pool(), Lettrix::invRoot.Pool());
        bytes = Lettrix::root.Pool().Bytes() + Lettrix::invRoot.Pool().Bytes() + index.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    Lettrix::Reset();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildRecordTries)->Unit(benchmark::kMillisecond);

// The tries as the app holds them: the computer's list, then the full list, in the record.
void PrepareRecord() {
    static bool prepared = false;
    if (prepared) return;
    SetEngineLogSink({});  // positions without a move would log "Error" on every search
    Lettrix::Reset();
    for (std::string_view file : {botWordListFile, fullWordListFile}) {
        Lettrix::dict = ShippedList(file);
        Lettrix::BuildTree();
        Lettrix::BuildInvertedTree();
    }
    prepared = true;
}

const std::vector<SelfPlayPosition>& Positions() {
    static const std::vector<SelfPlayPosition> positions = [] {
        WordTries tries;
        tries.AddList(ShippedList(botWordListFile));
        tries.AddList(ShippedList(fullWordListFile));
        return SelfPlayPositions(tries, ShippedList(botWordListFile), 12, 2026);
    }();
    return positions;
}

bool IsMidGame(const SelfPlayPosition& position) {
    return position.moveNumber >= 5 && position.moveNumber <= 14;
}

void LoadIntoRecord(const SelfPlayPosition& position, int difficulty) {
    Lettrix::field = position.field;
    Lettrix::count.reset();
    for (std::size_t k = 0; k < position.used.size(); ++k) Lettrix::words[k] = position.used[k];
    Lettrix::lastWord = static_cast<int32_t>(position.used.size()) - 1;
    Lettrix::difficulty = difficulty;
}

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t at =
        std::min(samples.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(samples.size())));
    return samples[at];
}

// One iteration searches every position once (the time shown is for the whole set); each position's fastest time over the
// iterations gives the median and 99th percentile (in microseconds).
void BM_GetTurn(benchmark::State& state) {
    const int difficulty = static_cast<int>(state.range(0));
    const std::vector<SelfPlayPosition>& positions = Positions();
    PrepareRecord();
    std::vector<double> fastest(positions.size(), 1e30);
    double totalSeconds = 0.0;
    for (auto _ : state) {
        double iterationSeconds = 0.0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            LoadIntoRecord(positions[k], difficulty);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Lettrix::GetTurn());
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            iterationSeconds += seconds;
            fastest[k] = std::min(fastest[k], seconds * 1e6);
        }
        state.SetIterationTime(iterationSeconds);
        totalSeconds += iterationSeconds;
    }
    std::vector<double> midGame;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (IsMidGame(positions[k])) midGame.push_back(fastest[k]);
    }
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["mean_us"] =
        totalSeconds * 1e6 / (static_cast<double>(state.iterations()) * static_cast<double>(positions.size()));
    state.counters["median_us"] = Percentile(fastest, 0.5);
    state.counters["mid_median_us"] = Percentile(midGame, 0.5);
    state.counters["p99_us"] = Percentile(fastest, 0.99);
    state.counters["max_us"] = Percentile(fastest, 1.0);
}
BENCHMARK(BM_GetTurn)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

int EmptyCells(const SelfPlayPosition& position) {
    int empty = 0;
    for (int x = 0; x < position.field.Width(); ++x) {
        for (int y = 0; y < position.field.Height(); ++y) empty += position.field(x, y) == u' ' ? 1 : 0;
    }
    return empty;
}

// The tries of the programs other than the app, from both shipped lists.
const WordTries& ShippedTries() {
    static const std::unique_ptr<WordTries> tries = [] {
        auto built = std::make_unique<WordTries>();
        built->AddList(ShippedList(botWordListFile));
        built->AddList(ShippedList(fullWordListFile));
        return built;
    }();
    return *tries;
}

// The set's mid-game positions: 8 to 16 empty cells.
std::vector<const SelfPlayPosition*> MidGamePositions() {
    std::vector<const SelfPlayPosition*> midGame;
    for (const SelfPlayPosition& position : Positions()) {
        const int empty = EmptyCells(position);
        if (empty >= 8 && empty <= 16) midGame.push_back(&position);
    }
    return midGame;
}

// The best move on the explicit-state search (as the server and the command-line engine run it)
// on the mid-game positions of the set, 8 to 16 empty cells, with the board's bonuses for the
// best-scoring strength. Each position's fastest time over the iterations gives the median.
void BM_BestMoveMidGame(benchmark::State& state) {
    const int difficulty = static_cast<int>(state.range(0));
    const WordTries& tries = ShippedTries();
    const std::vector<const SelfPlayPosition*> midGame = MidGamePositions();
    // A fixed spread of bonus cells, as a board with bonuses has them.
    Grid<int32_t> bonuses(5, 5, BonusKind::None);
    constexpr int32_t kinds[] = {BonusKind::PlusTwo, BonusKind::MinusOne,   BonusKind::DoubleWord,
                                 BonusKind::PlusOne, BonusKind::MinusThree, BonusKind::PlusThree};
    for (int k = 0; k < 6; ++k) bonuses((k * 2) % 5, (k * 3 + 1) % 5) = kinds[k];
    std::vector<double> fastest(midGame.size(), 1e30);
    for (auto _ : state) {
        double iterationSeconds = 0.0;
        for (std::size_t k = 0; k < midGame.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                FindBestTurn(tries.ForSearch(), midGame[k]->field, midGame[k]->used, difficulty, nullptr, &bonuses));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            iterationSeconds += seconds;
            fastest[k] = std::min(fastest[k], seconds * 1e6);
        }
        state.SetIterationTime(iterationSeconds);
    }
    state.counters["positions"] = static_cast<double>(midGame.size());
    state.counters["median_us"] = Percentile(fastest, 0.5);
    state.counters["p99_us"] = Percentile(fastest, 0.99);
}
BENCHMARK(BM_BestMoveMidGame)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same positions at the top strength, each searched many times in a row: the search with
// its data in the caches, against the benchmark above, where each search follows another's.
void BM_BestMoveMidGameHot(benchmark::State& state) {
    const WordTries& tries = ShippedTries();
    const std::vector<const SelfPlayPosition*> midGame = MidGamePositions();
    std::vector<double> fastest(midGame.size(), 1e30);
    for (auto _ : state) {
        double iterationSeconds = 0.0;
        for (std::size_t k = 0; k < midGame.size(); ++k) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(FindBestTurn(tries.ForSearch(), midGame[k]->field, midGame[k]->used, 3));
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                iterationSeconds += seconds;
                fastest[k] = std::min(fastest[k], seconds * 1e6);
            }
        }
        state.SetIterationTime(iterationSeconds);
    }
    state.counters["median_us"] = Percentile(fastest, 0.5);
}
BENCHMARK(BM_BestMoveMidGameHot)->UseManualTime()->Unit(benchmark::kMillisecond);

// The player's word check on the full list: listed words, unlisted ones and used ones.
void BM_CheckPlayerTurn(benchmark::State& state) {
    Lettrix::dict = ShippedList(fullWordListFile);
    Lettrix::words[0] = u"сонет";
    Lettrix::lastWord = 0;
    const std::vector<std::u16string> words = {u"сонет", u"кот",  u"яхта",    u"абажур",
                                               u"ёж",    u"зюзя", u"пароход", u"щука"};
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lettrix::CheckPlayerTurn(words[k]));
        k = (k + 1) % words.size();
    }
}
BENCHMARK(BM_CheckPlayerTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace LettrixGame

BENCHMARK_MAIN();
