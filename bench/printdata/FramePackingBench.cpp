// Frame packing of one large pass (nine boards of eight heads, 32-bit words, heads in board order):
// the column stream read once and the band frame records written once, by 1 or 8 workers.
// Counter: MB/s of records written (real time).
#include "printdata/BandFrame.h"
#include "printdata/BandFrameSettings.h"
#include "printdata/FramePacking.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kBoards = 9;
constexpr int kHeads = 8;
constexpr int kColumns = 1200;  // records: 73 MB, past the streaming threshold

void BM_PackBandFrames(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    BandFrameSettings f;
    for (int k = 0; k < kBoards; ++k) {
        f.boardHeads.push_back(kHeads);
        f.boardBytes.push_back(static_cast<uint16_t>(k));
        for (int s = 0; s < kHeads; ++s) {
            f.routingMap.push_back(static_cast<uint8_t>(f.routingTable.size()));
            f.routingTable.push_back(BandFrameSettings::RouteEntry(static_cast<uint8_t>(k), static_cast<uint8_t>(s)));
        }
    }
    f.routingLength = static_cast<uint16_t>(kBoards * kHeads);
    f.framedHeads = f.routingLength;
    const size_t columnBytes = size_t{200} * f.routingLength * 4;
    std::vector<uint8_t> stream(columnBytes * kColumns);
    std::mt19937 rng(7);
    for (auto& b : stream)
        b = rng() % 10 < 3 ? static_cast<uint8_t>(rng()) : 0;
    const size_t areaBytes = size_t{kColumns} * f.framedHeads * BandFrame::kRecordBytes;
    std::vector<uint8_t> area(areaBytes);
    FramePackParams p;
    p.frames = &f;
    p.stream = stream.data();
    p.columnBytes = columnBytes;
    p.columns = kColumns;
    p.lastColumn = kColumns - 1;
    p.area = area.data();
    const int per = (kColumns + workers - 1) / workers;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int m = 0; m < workers; ++m)
            threads.emplace_back(PackBandFrames, p, m * per, std::min(kColumns, (m + 1) * per));
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(area.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(areaBytes) * state.iterations());
}
BENCHMARK(BM_PackBandFrames)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
