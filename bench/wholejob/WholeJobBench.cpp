// A PRN job through the window's job routine (hot folder start, print-job thread, engine, band
// senders, pass-command thread) on simulated boards in process over the in-memory adapter.
// Reports fired passes and band frames per second, the wall time of one job and the CPU time all
// threads of the process spent on it.
//   build-*/bench/wholejob/bench_wholejob

#include "WholeJobRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <sys/resource.h>

namespace {

// CPU seconds of every thread of the process (window, engine, senders and the simulated boards).
double ProcessCpuSeconds()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

// The whole-job test rig, driven by hand: one window and its boards for a whole benchmark run.
class Rig : public quenlotest::WholeJobRig {
public:
    void TestBody() override {}
    bool Start(int boards)
    {
        SetUp();
        return StartJobWindow(boards);
    }
    void Stop() { TearDown(); }
    // Runs one job of `rows` rows to its end; false when it did not end in time.
    bool RunJob(uint32_t rows)
    {
        ++jobs_;
        return StartPrnJob("bench" + std::to_string(jobs_), Shape(rows)) && JobEnds(jobs_, 120);
    }
    // Job passes so far (board 0 fires each once) and band frames fired over all boards.
    void Fired(double& passes, double& frames) const
    {
        passes = double(sims_[0]->FiredPasses());
        frames = 0;
        for (const auto& sim : sims_) frames += double(sim->Printed().totals.frames);
    }

private:
    int jobs_ = 0;
};

void BM_WholeJob(benchmark::State& state)
{
    const int boards = int(state.range(0));
    const uint32_t rows = uint32_t(state.range(1));
    Rig rig;
    if (!rig.Start(boards)) {
        state.SkipWithError("the boards did not answer");
        return;
    }
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        if (!rig.RunJob(rows)) {
            state.SkipWithError("the job did not end");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
    }
    double passes = 0, frames = 0;
    rig.Fired(passes, frames);
    rig.Stop();
    if (seconds <= 0) return;
    state.counters["passes_per_s"] = passes / seconds;
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["s_per_job"] = seconds / double(state.iterations());
    // Busy share of one core over the job: far below 1, the waits for the boards set the pace.
    state.counters["cpu_s_per_job"] = cpu / double(state.iterations());
    state.counters["passes_per_job"] = passes / double(state.iterations());
}

// Whole jobs take seconds each: a few iterations, timed by the wall clock.
BENCHMARK(BM_WholeJob)
    ->ArgNames({"boards", "rows"})
    ->Args({1, 2400})
    ->Args({1, 9600})
    ->Args({4, 2400})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
