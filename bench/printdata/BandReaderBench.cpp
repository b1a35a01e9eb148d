// Throughput of the band reader (from a PRN file, and from the RIP line queue fed by a producer
// thread) and of the RIP line queue alone, in bytes of assembled lines per second, each also as a
// ratio to memcpy of the same bytes on the same machine ("x_memcpy": 1.0 = as fast as memcpy).
//   build-*/bench/printdata/bench_printdata --benchmark_filter='BandReader|RipQueue'

#include "printdata/BandReader.h"
#include "printdata/PassSink.h"
#include "printdata/RipDataQueue.h"
#include "tests/printdata/SyntheticPrn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

double MemcpyBytesPerSecond(size_t bytes)
{
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    const int rounds = int(std::max<size_t>(1, (size_t(256) << 20) / bytes));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[size_t(i) % bytes] ^= 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return double(bytes) * rounds / s;
}

// The baseline copies as many bytes as one iteration hands on (at most 64 MiB), so that it does
// not run from the cache while the reader does not.
void ReportRate(benchmark::State& state, uint64_t bytesPerIteration)
{
    const double total = double(bytesPerIteration) * double(state.iterations());
    state.SetBytesProcessed(int64_t(total));
    const double memcpyRate = MemcpyBytesPerSecond(std::min<uint64_t>(bytesPerIteration, uint64_t(64) << 20));
    state.counters["x_memcpy"] = benchmark::Counter(total / memcpyRate, benchmark::Counter::kIsRate);
}

class CountingSink : public PassSink {
public:
    int BlockCount() override { return 0; }
    void TakeLine(uint8_t* line, int lineBytes, uint32_t) override
    {
        if (line) {
            bytes += uint64_t(lineBytes);
            benchmark::DoNotOptimize(line[0]);
        }
    }
    void EndOfInput(bool) override {}
    uint64_t bytes = 0;
};

synthprn::JobShape BenchShape()
{
    synthprn::JobShape s;
    s.width = 20000; // 5000 bytes per channel line
    s.height = 1000;
    s.xDpi = 720;
    s.yDpi = 600;
    return s;
}

const std::string& BenchFile()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("zorvik-bench-" + std::to_string(getpid()) + ".prn")).string();
        synthprn::WriteFile(p, synthprn::File(BenchShape()));
        std::atexit([] { std::filesystem::remove(BenchFile()); });
        return p;
    }();
    return path;
}

// arg 0: plain; 1: two and a half copies across with a gap, mirrored; 2: three copies along.
void BandReaderFromFile(benchmark::State& state)
{
    const std::string& path = BenchFile();
    uint64_t bytes = 0;
    for (auto _ : state) {
        PrnJobParams job;
        job.prnPath = path.c_str();
        job.copiesX = state.range(0) == 1 ? 2.5 : 1;
        job.gapX = state.range(0) == 1 ? 5 : 0;
        job.mirrorX = state.range(0) == 1;
        job.copiesY = state.range(0) == 2 ? 3 : 1;
        auto reader = BandReader::Create(job, 1, 600, nullptr);
        CountingSink sink;
        reader->ReadLoop(sink, nullptr, nullptr);
        bytes = sink.bytes;
    }
    ReportRate(state, bytes);
}
BENCHMARK(BandReaderFromFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BandReaderFromQueue(benchmark::State& state)
{
    const synthprn::JobShape shape = BenchShape();
    const std::vector<uint8_t> rows = synthprn::Rows(shape, 0, 100);
    const int bpl = int(synthprn::BytesPerLine(shape));
    uint64_t bytes = 0;
    for (auto _ : state) {
        RipDataQueue queue;
        queue.SetHeader(synthprn::Header(shape));
        std::thread producer([&] {
            for (uint32_t r = 0; r < shape.height; r += 100)
                queue.PushLines(reinterpret_cast<const char*>(rows.data()), bpl, 100 * 4);
            queue.EndStream();
        });
        PrnJobParams job;
        job.copiesX = job.copiesY = 1;
        auto reader = BandReader::Create(job, 1, 600, &queue);
        CountingSink sink;
        reader->ReadLoop(sink, &queue, nullptr);
        producer.join();
        bytes = sink.bytes;
    }
    ReportRate(state, bytes);
}
BENCHMARK(BandReaderFromQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// One producer, one consumer, 100000 lines through the ring.
void RipQueueHandOver(benchmark::State& state)
{
    const int lineBytes = int(state.range(0));
    constexpr int kLines = 100000;
    std::vector<char> lines(size_t(lineBytes) * 100, 'x');
    for (auto _ : state) {
        RipDataQueue queue;
        PRN_HEADER h;
        h.bytesPerLine = uint32_t(lineBytes);
        queue.SetHeader(h);
        std::thread producer([&] {
            for (int i = 0; i < kLines; i += 100)
                queue.PushLines(lines.data(), lineBytes, 100);
            queue.EndStream();
        });
        std::vector<uint8_t> out(static_cast<size_t>(lineBytes));
        int got = 0;
        while (queue.PopInto(out.data(), out.size()))
            ++got;
        producer.join();
        benchmark::DoNotOptimize(got);
    }
    ReportRate(state, uint64_t(lineBytes) * kLines);
}
BENCHMARK(RipQueueHandOver)->Arg(256)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
