// What making a new pass block resident costs the rest of the process: while one thread makes a
// fresh buffer of a nine-board block resident (PrefaultPages), another maps and unmaps 1 MiB again
// and again, as a paint or any large allocation does. Reported:
//   populate_ms      the time PrefaultPages took
//   longest_map_ms   the longest single map + unmap of the other thread during it
//   maps             map + unmap pairs the other thread finished during it
//   build-*/bench/printdata/bench_printdata --benchmark_filter=PrefaultStall

#include "printdata/PassBlockPool.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

void BM_PrefaultStall(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    using Clock = std::chrono::steady_clock;
    double populateMs = 0, longestMs = 0, maps = 0;
    for (auto _ : state) {
        auto buffer = PassBlockBuffer::Map(bytes);
        if (!buffer) {
            state.SkipWithError("no memory for the buffer");
            return;
        }
        std::atomic<bool> populating{false}, done{false};
        double longest = 0;
        long count = 0;
        std::thread mapper([&] {
            while (!populating.load()) std::this_thread::yield();
            while (!done.load()) {
                const auto start = Clock::now();
                void* p = mmap(nullptr, size_t{1} << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (p != MAP_FAILED) munmap(p, size_t{1} << 20);
                longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                ++count;
            }
        });
        populating.store(true);
        const auto start = Clock::now();
        PrefaultPages(buffer->Data(), buffer->Bytes());
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        done.store(true);
        mapper.join();
        populateMs += ms;
        longestMs = std::max(longestMs, longest);
        maps += static_cast<double>(count);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["populate_ms"] = populateMs / n;
    state.counters["longest_map_ms"] = longestMs;
    state.counters["maps"] = maps / n;
}

// 611 MiB: one pass block of nine boards of eight heads at 10,000 pixels.
BENCHMARK(BM_PrefaultStall)->Arg(64)->Arg(611)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
