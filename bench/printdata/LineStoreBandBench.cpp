// Drop counting, composition and the band stage of one pass, in MB/s of pass data and frames/s.
// Limits: a pass must leave the engine well inside the time the carriage needs for it (about
// 0.5 s for a 1.6 m pass); the figures below are per pass of 4 heads x 16,384 columns.
//   build-*/bench/printdata/bench_printdata --benchmark_filter='LineStore|BandStage|Compose'

#include "printdata/BandComposite.h"
#include "printdata/LineStore.h"

#include "tests/printdata/Prn3Fixtures.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Each byte is the AND of two draws, so a bit is set with a chance of one in four and the data is
// sparse. The same seed gives the same bytes on every run.
void FillRandom(uint8_t* p, size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(rng() & rng());
}

void BM_LineStoreCountDrops(benchmark::State& state)
{
    const int E = 4096, S = 4, L = 2, R = 200;
    Prn3Heads heads(1);
    auto layout = heads.Layout();
    auto store = LineStore::Create(*layout, E, L, S, L, R, nullptr);
    std::vector<uint8_t> line(E);
    // Fills 200 x 4 x 2 = 1600 lines before timing starts. The line index is the seed, so lines
    // differ but repeat from run to run.
    for (int n = 0; n < R * S * L; ++n) {
        FillRandom(line.data(), line.size(), static_cast<unsigned>(n));
        store->WriteLine(0, n, line.data(), 0, int64_t{E} * 8, 0);
    }
    int pass = 0;
    for (auto _ : state) {
        uint64_t counts[3] = {0, 0, 0};
        // The pass number moves on with every iteration, so successive calls do not ask for the
        // same pass.
        store->CountDrops(pass++, 0, counts);
        benchmark::DoNotOptimize(counts);
    }
    // One call is credited with 4096 x 200 x 2 = 1,638,400 bytes, a quarter of what was written
    // above.
    state.SetBytesProcessed(state.iterations() * int64_t{E} * R * L);
}
BENCHMARK(BM_LineStoreCountDrops);

// Order matters here: the board is set up before the layout is taken, and the composite must exist
// before it can tell the stream size. The composite is handed a raw pointer into the stream, so
// the vector must not be resized afterwards.
struct StageSetup {
    explicit StageSetup(int columns) : heads(4)
    {
        heads.OneBoard();
        layout = heads.Layout();
        comp = std::make_unique<BandComposite>(*layout, columns, 3200, 0, columns / 4, 0, 10, 4);
        stream.assign(comp->StreamBytes(), 0);
        comp->SetColumnStream(stream.data(), stream.size());
        comp->SetPass(columns, 1, 3200);
    }
    Prn3Heads heads;
    std::unique_ptr<HeadLayout> layout;
    std::unique_ptr<BandComposite> comp;
    std::vector<uint8_t> stream;
};

void BM_BandStage(benchmark::State& state)
{
    StageSetup s(static_cast<int>(state.range(0)));
    std::vector<uint8_t> composite(static_cast<size_t>(s.comp->DataBytes()));
    FillRandom(composite.data(), composite.size(), 3);
    for (auto _ : state) {
        s.comp->TakePassBlock();
        // The copy refills the head data each round and is inside the timed loop, so its cost is
        // part of the reported figure.
        std::copy(composite.begin(), composite.end(), s.comp->HeadData());
        s.comp->RunBandStage(false);
        benchmark::DoNotOptimize(s.comp->CurrentSlot()->frameArea);
    }
    state.SetBytesProcessed(state.iterations() * s.comp->DataBytes());
    // The 4 matches the head count in StageSetup: one frame per head and composite column. kIsRate
    // divides the total by the elapsed time.
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 4 * s.comp->CompositeWidth(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BandStage)->Arg(2048)->Arg(16384)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ComposeChannel(benchmark::State& state)
{
    // R x K = 3200 rows, the same figure StageSetup passes to the composite; change them together.
    const int columns = 16384, R = 800, K = 4;
    StageSetup s(columns);
    const size_t rowBytes = static_cast<size_t>(s.comp->ChannelRowBytes());
    std::vector<uint8_t> rows(rowBytes * R * K);
    FillRandom(rows.data(), rows.size(), 9);
    std::vector<uint8_t*> buffers;
    // The buffers are slices of one allocation: buffer 3 starts at row 2400.
    for (int i = 0; i < K; ++i)
        buffers.push_back(rows.data() + static_cast<size_t>(i) * R * rowBytes);
    // Taken once outside the loop, so only Compose is timed.
    s.comp->TakePassBlock();
    for (auto _ : state)
        s.comp->Compose(0, buffers.data(), R, R * K - 1);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ComposeChannel)->Unit(benchmark::kMillisecond);

}  // namespace
