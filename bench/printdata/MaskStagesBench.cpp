// Mask and transpose stages of a pass in MB/s, each also as a ratio to memcpy of the same bytes
// measured on the same machine ("x_memcpy": 1.0 = as fast as memcpy).
//   build-*/bench/printdata/bench_printdata --benchmark_filter=.

#include "printdata/AndBytes.h"
#include "printdata/BitCopy.h"
#include "printdata/PassFilter.h"
#include "printdata/ScreenMasks.h"
#include "printdata/ShuffleMasks.h"
#include "printdata/ThresholdTable.h"
#include "printdata/TransposeWorker.h"

#include "BenchLevel.h"
#include "tests/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 16384;                 // pixels of a pass row
constexpr int kRowBytes = kWidth * 2 / 8;     // 4096
constexpr int kRows = 1280;                   // nozzle rows of a pass

std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 rng(1);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

bool LoadTable() {
    static const bool loaded = [] {
        std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/resources/printdata/ThresholdTable.bin", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return LoadThresholdTableFromBuffer(2, kRowBytes, kWidth, bytes.data(), bytes.size());
    }();
    return loaded;
}

// Bytes per second of memcpy for buffers of this size, measured right after each benchmark, so a
// load that comes and goes on a shared machine weighs on both sides of the ratio alike.
double MemcpyRate(size_t bytes) {
    std::vector<uint8_t> a = RandomBytes(bytes), b(bytes);
    int reps = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    while (now - start < std::chrono::milliseconds(200)) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        ++reps;
        now = std::chrono::steady_clock::now();
    }
    return static_cast<double>(bytes) * reps / std::chrono::duration<double>(now - start).count();
}

void Report(benchmark::State& state, size_t bytesPerIteration) {
    const double total = static_cast<double>(bytesPerIteration) * state.iterations();
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.SetLabel(ActiveLevelName());
    // Rate counter: (bytes / memcpy rate) / elapsed = our rate / memcpy rate.
    state.counters["x_memcpy"] = benchmark::Counter(total / MemcpyRate(bytesPerIteration), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state) {
    const auto src = RandomBytes(size_t{kRowBytes} * kRows);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state, src.size());
}
BENCHMARK(BM_Memcpy);

void BM_PassMaskApply(benchmark::State& state) {
    const int passes = static_cast<int>(state.range(0));
    if (!LoadTable()) {
        state.SkipWithError("threshold table not loaded");
        return;
    }
    auto filter = CreatePassFilter(passes, 0, 2, kWidth, 1, "");
    const auto src = RandomBytes(size_t{kRowBytes} * kRows);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r)
            filter->Apply(src.data() + size_t{kRowBytes} * r, dst.data() + size_t{kRowBytes} * r, r % passes, r, kRowBytes);
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state, src.size());
}
BENCHMARK(BM_PassMaskApply)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

void BM_AndBytes(benchmark::State& state) {
    const auto src = RandomBytes(size_t{kRowBytes} * kRows), mask = RandomBytes(src.size());
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        AndBytes(src.data(), dst.data(), mask.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state, src.size());
}
BENCHMARK(BM_AndBytes);

void BM_ShufflePassRows(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!LoadTable()) {
        state.SkipWithError("threshold table not loaded");
        return;
    }
    ShuffleScratch scratch;
    ShuffleMaskSets sets;
    BuildShuffleMasks(n, scratch, sets);
    auto data = RandomBytes(size_t{kRowBytes} * n);
    std::vector<uint8_t*> rows;
    for (int s = 0; s < n; ++s) rows.push_back(data.data() + size_t{kRowBytes} * s);
    int group = 0;
    for (auto _ : state) {
        ShufflePassRows(rows.data(), scratch, sets, n, 0, group++, kRowBytes, n * 16);
        benchmark::DoNotOptimize(data.data());
    }
    Report(state, data.size());
}
BENCHMARK(BM_ShufflePassRows)->Arg(2)->Arg(4)->Arg(8);

void BM_ApplyScreenMasks(benchmark::State& state) {
    // Two 1200-dpi lines of four channels into three output lines (the 1.5x split).
    const int nIn = 2, nOut = 3, channels = 4;
    if (!LoadTable()) {
        state.SkipWithError("threshold table not loaded");
        return;
    }
    // Masks are built from a PRN header, so write one beside the benchmark's temp files.
    const std::string path = "/tmp/bench_printdata_split.prn";
    {
        uint8_t h[84] = {'V', 'K', 'D', 'R'};
        auto put = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
        put(8, kWidth);
        put(16, channels);
        put(20, 2);
        put(28, 1200);
        put(36, kRowBytes);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
    }
    if (!BuildScreenMasks(path, 600, "", nOut, false)) {
        state.SkipWithError("masks not built");
        return;
    }
    const auto in = RandomBytes(size_t{kRowBytes} * channels * nIn);
    std::vector<uint8_t> out(size_t{kRowBytes} * channels * nOut);
    int group = 0;
    for (auto _ : state) {
        ApplyScreenMasks(in.data(), out.data(), kRowBytes, channels, nIn, nOut, group++);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, in.size());
    FreeScreenMasks(channels);
    std::remove(path.c_str());
}
BENCHMARK(BM_ApplyScreenMasks);

void BM_Transpose(benchmark::State& state) {
    const auto head = RandomBytes(size_t{kRowBytes} * kRows);
    std::vector<uint8_t> stream(head.size());
    TransposeParams p;
    p.headData = head.data();
    p.rowCount = kRows;
    p.stream = stream.data();
    p.bitCount = kRowBytes * 8;
    p.streamRowBytes = kRows / 8;
    p.rowBytes = kRowBytes;
    p.direction = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TransposeWorker(p);
        benchmark::DoNotOptimize(stream.data());
    }
    Report(state, head.size());
}
BENCHMARK(BM_Transpose)->Arg(0)->Arg(1);

// The shape of an engine pass, far past the caches: 10,000-pixel rows (2,500 bytes), 32,000 head
// rows (80 MB), the stream written with streaming stores as the band stage does at this size.
void BM_TransposePass(benchmark::State& state) {
    constexpr int kPassRowBytes = 2500, kPassRows = 32000;
    const auto head = RandomBytes(size_t{kPassRowBytes} * kPassRows);
    std::vector<uint8_t> stream(head.size());
    TransposeParams p;
    p.headData = head.data();
    p.rowCount = kPassRows;
    p.stream = stream.data();
    p.bitCount = kPassRowBytes * 8;
    p.streamRowBytes = kPassRows / 8;
    p.rowBytes = kPassRowBytes;
    p.streamed = state.range(0) != 0;
    for (auto _ : state) {
        TransposeWorker(p);
        benchmark::DoNotOptimize(stream.data());
    }
    Report(state, head.size());
}
BENCHMARK(BM_TransposePass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BitCopy(benchmark::State& state) {
    const int srcBit = static_cast<int>(state.range(0));
    const auto src = RandomBytes(size_t{kRowBytes} + 1);
    std::vector<uint8_t> dst(src.size());
    const int64_t bits = int64_t{kRowBytes} * 8 - 8;
    for (auto _ : state) {
        BitCopy(src.data(), srcBit, dst.data(), 3, bits);
        benchmark::DoNotOptimize(dst.data());
    }
    Report(state, static_cast<size_t>(bits / 8));
}
BENCHMARK(BM_BitCopy)->Arg(3)->Arg(5);

}  // namespace
