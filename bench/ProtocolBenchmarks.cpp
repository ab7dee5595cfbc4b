// The protocol codec on its two busiest packets, the move and the full table description:
// encoding and decoding alone, the client's whole receive path for a move, and the framing of
// a long stream. The goal for the codec is over 5 million moves per second per core.
#include "connector/KnownTable.h"
#include "connector/PacketBaseInput.h"
#include "connector/PacketPlayerMoveOutput.h"
#include "connector/ServerMessageEffects.h"
#include "engine/Letters.h"
#include "engine/Lettrix.h"
#include "protocol/Codec.h"
#include "protocol/Framing.h"
#include "protocol/ProtocolLog.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace LettrixGame {
namespace {

const PlayerMoveMessage move{
    .mover = 1, .row = 2, .column = 3, .word = u"кошка", .c = u'ш', .score = 14, .bonusKind = 255};

FullTableInfoMessage RunningTable() {
    FullTableInfoMessage table{.scores = 40,
                               .opponentScores = 38,
                               .opponentName = u"Соперник",
                               .opponentExp = 250,
                               .opponentLikes = 12,
                               .like = 0,
                               .boardSize = 5,
                               .letters = std::vector<char16_t>(25, u'а'),
                               .bonuses = {},
                               .cheyHod = 1,
                               .words = {}};
    for (int k = 0; k < 6; ++k) table.bonuses.push_back(BonusCell{.row = k % 5, .column = (k * 2) % 5, .kind = k});
    for (int k = 0; k < 20; ++k) table.words.push_back(k % 7 == 6 ? u"..." : u"слово");
    return table;
}

std::vector<std::uint8_t> PacketOf(const std::vector<std::uint8_t>& frame) {
    return {frame.begin() + 4, frame.end()};
}

void BM_EncodeMoveRequest(benchmark::State& state) {
    const PacketPlayerMoveOutput request(3, 2, u'ш', u"кошка", 0, 0, 1234);
    for (auto _ : state) benchmark::DoNotOptimize(request.getBytesToSend());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeMoveRequest);

void BM_DecodeMoveRequest(benchmark::State& state) {
    const std::vector<std::uint8_t> packet =
        PacketOf(PacketPlayerMoveOutput(3, 2, u'ш', u"кошка", 0, 0, 1234).getBytesToSend());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeRequest(packet));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeMoveRequest);

void BM_EncodeMoveMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeFrame(move));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeMoveMessage);

void BM_DecodeMoveMessage(benchmark::State& state) {
    const std::vector<std::uint8_t> packet = PacketOf(EncodeFrame(move));
    for (auto _ : state) {
        ByteReader reader{std::span(packet).subspan(2)};
        benchmark::DoNotOptimize(DecodeBody<PlayerMoveMessage>(reader, TextDecoding::Lenient));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeMoveMessage);

// A move through the app's whole receive path: decoded as the receive worker decodes it, then
// checked against the known table and applied as the main thread does. The table is laid anew
// each time (a 25-cell copy), since the move changes it.
void BM_ReceiveMoveIntoTheRecord(benchmark::State& state) {
    Lettrix::Reset();
    Grid<char16_t> board(5, 5, emptyCell);
    for (std::int32_t x = 0; x < 5; ++x) board(x, 2) = std::u16string_view(u"кошка")[static_cast<std::size_t>(x)];
    // т above the last а: "кат" through the new letter.
    const std::vector<std::uint8_t> packet =
        PacketOf(EncodeFrame(PlayerMoveMessage{.mover = 1, .row = 1, .column = 4, .word = u"кат", .c = u'т'}));
    for (auto _ : state) {
        KnownTable::Current().Start(board, {u"кошка"}, true);
        ApplyServerMessage(DecodeServerMessage(packet, TextDecoding::Lenient));
        benchmark::DoNotOptimize(Lettrix::opponentTurn[0]);
        Lettrix::opponentTurn[0].reset();  // the game screen takes the move
    }
    if (!Lettrix::isPlayerTurn) state.SkipWithError("the move was refused");
    state.SetItemsProcessed(state.iterations());
    KnownTable::Current().End();
    Lettrix::Reset();
}
BENCHMARK(BM_ReceiveMoveIntoTheRecord);

void BM_EncodeFullTable(benchmark::State& state) {
    const FullTableInfoMessage table = RunningTable();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeFrame(table));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeFullTable);

void BM_DecodeFullTable(benchmark::State& state) {
    const std::vector<std::uint8_t> packet = PacketOf(EncodeFrame(RunningTable()));
    for (auto _ : state) benchmark::DoNotOptimize(DecodeServerMessage(packet, TextDecoding::Lenient));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeFullTable);

// A server session's view: a stream of move requests arriving in 1,460-byte segments.
void BM_AssembleAndDecodeRequestStream(benchmark::State& state) {
    std::vector<std::uint8_t> stream;
    constexpr int moves = 1000;
    for (int k = 0; k < moves; ++k) {
        const std::vector<std::uint8_t> frame =
            PacketPlayerMoveOutput(k % 5, k % 4, u'а', u"слово", 0, 0, k).getBytesToSend();
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::vector<std::uint8_t> packet;
    for (auto _ : state) {
        FrameAssembler frames(FrameDirection::Request);
        for (std::size_t start = 0; start < stream.size(); start += 1460) {
            frames.Append(std::span(stream).subspan(start, std::min<std::size_t>(1460, stream.size() - start)));
            while (frames.Next(packet) == FrameStatus::Frame) benchmark::DoNotOptimize(DecodeRequest(packet));
        }
    }
    state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BM_AssembleAndDecodeRequestStream);

}  // namespace
}  // namespace LettrixGame

int main(int argc, char** argv) {
    LettrixGame::SetProtocolLogSink({});  // the codec alone, not the log
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
