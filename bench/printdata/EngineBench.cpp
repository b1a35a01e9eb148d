// Whole engine jobs on synthetic PRN files: the reader thread reads the file, the pass processor
// builds every pass block, a consumer takes each block at once (no link). Reported per job:
//   PRN_MBps       raster line bytes the processor takes per second (the file's rows, copied along)
//   blocks_per_s, frames_per_s   pass blocks and 848-byte band frame records produced per second
//   link_7us, link_15us          frames_per_s / (boards x frames a link takes per second at one
//                                frame per 7 us or 15 us); 1.0 means the engine just keeps up
//   take_ms, workers_ms, band_ms, intake_ms, flush_wait_ms   per-stage time: taking and clearing the
//                  ring block, channel workers, band stage, line intake (the rest), end-of-job wait
//   band_wait_ms   a pass waiting for the last pass's band stage (which runs beside the intake)
//                  and for the consumer to take its block
//   setup_ms       building the head layout, reader and pass processor (not in the rates above)
//   peak_MiB       peak resident memory during the job (VmHWM, reset before each job)
//   owned_MiB      job-long buffers of the pass processor
//   passes, workers  pass blocks of the job, band stage workers the engine chose
//   cpu_s_pass     CPU-seconds (user + system, all threads of the process) per pass of the job
//   cores_1x       cpu_s_pass / the seconds the links take to send one pass at 7 us a frame: the
//                  cores the engine needs to keep the links just busy, were it to scale perfectly
// The label names the SIMD level the stages ran at (--simd=avx2|sse2|portable forces a lower one).
// The default run is a short subset (the 4x8 and 9x8 set-ups as short and long jobs, each as the
// first job of an engine and as a later one that reuses the kept pass blocks); ZORVIK_BENCH_FULL=1
// registers the whole matrix (densities 0/30/100 %, widths 10,000/36,000/60,000, 600/1200 dpi,
// 4/6/8 channels, four head set-ups); ZORVIK_BENCH_THREADS is the worker count "Threadnum.txt"
// allows (4, 8 or 16; default 4): the engine takes at most that many, fewer for small jobs.
//   build-*/bench/printdata/bench_printdata --benchmark_filter=Engine

#include "printdata/BandComposite.h"
#include "printdata/BandReader.h"
#include "printdata/BlockQueue.h"
#include "printdata/HeadLayout.h"
#include "printdata/PassBlock.h"
#include "printdata/PassProcessor.h"
#include "printdata/PrnHeader.h"
#include "printdata/PrnJobParams.h"

#include "tests/printdata/Prn3Fixtures.h"

#include "BenchLevel.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

struct HeadSetUp {
    const char* name;
    int boards;
    int headsPerBoard;
    double featherPercent;
};

const HeadSetUp kSetUps[] = {
    {"1x4", 1, 4, 0.0},
    {"1x8_feather", 1, 8, 25.0},
    {"4x8", 4, 8, 0.0},
    {"9x8", 9, 8, 0.0},  // the most boards the system drives
};

constexpr uint32_t kRows600 = 1600;  // job rows at 600 dpi
constexpr int kPassCount = 2;

int64_t ReadHwmKiB()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            int64_t kib = 0;
            in >> kib;
            return kib;
        }
        std::getline(in, key);
    }
    return 0;
}

// Band stage workers: "Threadnum.txt" gives 4, 8 or 16; ZORVIK_BENCH_THREADS overrides the 4.
uint32_t BandThreads()
{
    const char* v = std::getenv("ZORVIK_BENCH_THREADS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? uint32_t(n) : 4u;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void ResetHwm()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// Rows of `channels` channel lines; `density` percent of the pixels inked at a random level.
std::string WriteJob(uint32_t width, uint32_t yDpi, uint32_t channels, int density, uint32_t rows)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zorvik-engine-bench-" + std::to_string(::getpid()) + ".prn"))
            .string();
    PRN_HEADER h;
    h.magic = kPrnMagicVKDR;
    h.width = width;
    h.height = rows;
    h.channels = channels;
    h.bitsPerPixel = 2;
    h.xDpi = 600;
    h.yDpi = yDpi;
    h.bytesPerLine = (width * 2 + 7) / 8;
    std::vector<uint8_t> header(kPrnHeaderSize);
    h.ToBytes(header.data());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return {};
    std::fwrite(header.data(), 1, header.size(), f);
    // A pool of lines, cycled, keeps writing cheap.
    constexpr int kPool = 61;
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> pool(kPool, std::vector<uint8_t>(h.bytesPerLine, 0));
    for (auto& line : pool)
        for (uint32_t x = 0; x < width; ++x)
            if (int(rng() % 100) < density)
                line[x / 4] |= uint8_t((1 + rng() % 3) << (6 - 2 * (x % 4)));
    for (uint64_t i = 0; i < uint64_t(rows) * channels; ++i)
        std::fwrite(pool[i % kPool].data(), 1, pool[i % kPool].size(), f);
    std::fclose(f);
    return path;
}

struct BenchHeads {
    explicit BenchHeads(const HeadSetUp& s) : heads(s.boards * s.headsPerBoard)
    {
        const int n = s.boards * s.headsPerBoard;
        for (int i = 0; i < n; ++i)
            heads.offsets[size_t(i)] = 800 * i;
        BandFrameSettings& f = heads.frames;
        f.wordsPerHeadColumn = 200;
        f.wordsPerColumn = 200 * n;
        f.routingStart = 0;
        f.routingLength = uint16_t(n);
        f.framedHeads = uint16_t(n);
        f.routingMap.clear();
        f.routingTable.clear();
        f.boardHeads.clear();
        f.boardBytes.clear();
        f.addressWords.clear();
        for (int b = 0; b < s.boards; ++b) {
            f.boardHeads.push_back(uint8_t(s.headsPerBoard));
            f.boardBytes.push_back(1);
            f.addressWords.push_back(0x237BBC9Au + uint32_t(b));
            for (int k = 0; k < s.headsPerBoard; ++k) {
                f.routingMap.push_back(uint8_t(f.routingTable.size()));
                f.routingTable.push_back(BandFrameSettings::RouteEntry(uint8_t(b), uint8_t(k)));
            }
        }
    }
    Prn3Heads heads;
};

struct JobResult {
    bool ok = false;
    double seconds = 0, setupSeconds = 0, cpuSeconds = 0;
    uint64_t blocks = 0, frames = 0, prnBytes = 0;
    PassProcessor::StageTimes times;
    int64_t peakKiB = 0;
    size_t owned = 0;
    int workers = 0;
};

// One whole job on `engine` (whose kept pass blocks a later job reuses). `lengthFactor` scales the
// copies along: 1 gives about seven passes.
JobResult RunJob(const PrnEngine& engine, const HeadSetUp& setUp, const std::string& path, double lengthFactor)
{
    JobResult r;
    BenchHeads bh(setUp);
    PrnJobParams job;
    job.copiesX = 1;
    job.copiesY = std::max(1.0, 1.5 * setUp.boards * setUp.headsPerBoard * lengthFactor);
    job.headCount = uint32_t(setUp.boards * setUp.headsPerBoard);
    job.yDpiRatio = 1;
    job.threadCount = BandThreads();
    job.prnPath = path.c_str();
    bh.heads.Bind();
    ResetHwm();
    const auto built = std::chrono::steady_clock::now();
    auto layout = HeadLayout::Create(bh.heads.s);
    auto reader = layout ? BandReader::Create(job, 1, 600, nullptr) : nullptr;
    BlockQueue queue;
    auto processor = reader ? PassProcessor::Create(engine, *layout, *reader, queue, job) : nullptr;
    if (!processor)
        return r;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    r.setupSeconds = std::chrono::duration<double>(start - built).count();
    std::atomic<bool> done{false};
    std::thread reading([&] {
        reader->ReadLoop(*processor, nullptr, nullptr);
        done = true;
    });
    for (;;) {
        if (PassBlockHeader* b = queue.Pop()) {
            ++r.blocks;
            r.frames += uint64_t(b->dataBytes) / 800;  // every head receives frames
        } else if (done.load()) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    reading.join();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    r.times = processor->Times();
    r.prnBytes = reader->linesRead() * uint64_t(reader->lineBytes());
    r.owned = processor->OwnedBytes();
    r.workers = processor->Composite().Threads();
    r.peakKiB = ReadHwmKiB();
    r.ok = true;
    return r;
}

// c: set-up, width, y dpi, channels, density in percent, job length (7 or 25: passes, about),
// warm (1: the engine ran the same job before, so its pass blocks are kept and resident).
void BM_Engine(benchmark::State& state, std::vector<int64_t> c)
{
    const HeadSetUp& setUp = kSetUps[c[0]];
    const uint32_t width = uint32_t(c[1]);
    const uint32_t yDpi = uint32_t(c[2]);
    const uint32_t channels = uint32_t(c[3]);
    const int density = int(c[4]);
    const double lengthFactor = double(c[5]) / 7.0;
    const bool warm = c[6] != 0;
    const uint32_t rows = kRows600 * (yDpi / 600);
    const std::string path = WriteJob(width, yDpi, channels, density, rows);
    if (path.empty()) {
        state.SkipWithError("cannot write the job file");
        return;
    }
    JobResult total;
    for (auto _ : state) {
        PrnEngine engine;
        engine.passCount = kPassCount;
        engine.passScale = 1;
        engine.filterScale = 1;
        engine.xFactor = 1;
        engine.featherPercent = setUp.featherPercent;
        engine.directionWord = 0x80000001u;
        engine.programFolder = "";
        uint64_t inkCounts[12] = {};
        engine.inkCounter = inkCounts;
        if (warm) {
            state.PauseTiming();
            const JobResult first = RunJob(engine, setUp, path, lengthFactor);
            state.ResumeTiming();
            if (!first.ok) {
                state.SkipWithError("the set-up was refused");
                break;
            }
        }
        const JobResult r = RunJob(engine, setUp, path, lengthFactor);
        if (!r.ok) {
            state.SkipWithError("the set-up was refused");
            break;
        }
        total.seconds += r.seconds;
        total.cpuSeconds += r.cpuSeconds;
        total.setupSeconds += r.setupSeconds;
        total.blocks += r.blocks;
        total.frames += r.frames;
        total.prnBytes += r.prnBytes;
        total.times = r.times;
        total.owned = r.owned;
        total.workers = r.workers;
        total.peakKiB = std::max(total.peakKiB, r.peakKiB);
    }
    std::filesystem::remove(path);
    const double seconds = total.seconds;
    if (seconds <= 0)
        return;
    const PassProcessor::StageTimes& times = total.times;
    const double fps = double(total.frames) / seconds;
    state.SetLabel(ActiveLevelName());
    state.counters["passes"] = double(total.blocks) / double(state.iterations());
    state.counters["workers"] = total.workers;
    state.counters["PRN_MBps"] = double(total.prnBytes) / seconds / 1e6;
    state.counters["blocks_per_s"] = double(total.blocks) / seconds;
    state.counters["frames_per_s"] = fps;
    state.counters["link_7us"] = fps / (setUp.boards * 1e6 / 7.0);
    state.counters["link_15us"] = fps / (setUp.boards * 1e6 / 15.0);
    if (total.blocks > 0) {
        const double cpuPerPass = total.cpuSeconds / double(total.blocks);
        // A board's link sends its share of a pass, one frame every 7 us.
        const double linkSecondsPerPass = double(total.frames) / double(total.blocks) / setUp.boards * 7e-6;
        state.counters["cpu_s_pass"] = cpuPerPass;
        state.counters["cores_1x"] = cpuPerPass / linkSecondsPerPass;
    }
    const double perJob = 1e-6 / double(state.iterations());
    state.counters["workers_ms"] = double(times.channelWorkers) * perJob;
    state.counters["band_ms"] = double(times.bandStage) * perJob;
    state.counters["take_ms"] = double(times.blockTake) * perJob;
    state.counters["band_wait_ms"] = double(times.bandWait) * perJob;
    state.counters["flush_wait_ms"] = double(times.flushWait) * perJob;
    state.counters["intake_ms"] = seconds * 1e3 / double(state.iterations()) - double(times.passTotal) * perJob
                                  - double(times.flushWait) * perJob;
    state.counters["setup_ms"] = total.setupSeconds * 1e3 / double(state.iterations());
    state.counters["peak_MiB"] = double(total.peakKiB) / 1024.0;
    state.counters["owned_MiB"] = double(total.owned) / 1048576.0;
}

struct Registration {
    Registration()
    {
        const bool full = std::getenv("ZORVIK_BENCH_FULL") && *std::getenv("ZORVIK_BENCH_FULL") == '1';
        std::vector<std::vector<int64_t>> cases;
        if (full) {
            for (int64_t st = 0; st < 4; ++st)
                for (int64_t w : {10000, 36000, 60000})
                    for (int64_t dpi : {600, 1200})
                        for (int64_t ch : {4, 6, 8})
                            for (int64_t d : {0, 30, 100})
                                cases.push_back({st, w, dpi, ch, d, 7, 0});
        } else {
            for (int64_t st = 0; st < 2; ++st)
                for (int64_t d : {0, 30, 100})
                    cases.push_back({st, 10000, 600, 4, d, 7, 0});
            // The large set-ups: short and long jobs, a first job of an engine and a later one.
            for (int64_t st : {2, 3})
                for (int64_t length : {7, 25})
                    for (int64_t warm : {0, 1})
                        cases.push_back({st, 10000, 600, 4, 30, length, warm});
            cases.push_back({2, 36000, 600, 4, 30, 7, 0});
        }
        for (const auto& c : cases) {
            const std::string name = std::string("Engine/") + kSetUps[c[0]].name + "/w" + std::to_string(c[1]) + "/"
                                     + std::to_string(c[2]) + "dpi/" + std::to_string(c[3]) + "ch/"
                                     + std::to_string(c[4]) + "pct/" + std::to_string(c[5]) + "pass"
                                     + (c[6] ? "/warm" : "/cold");
            benchmark::RegisterBenchmark(name.c_str(), BM_Engine, c)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
} g_registration;

} // namespace
