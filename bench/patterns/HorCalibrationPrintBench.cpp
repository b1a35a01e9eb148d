// The largest pattern canvas the program draws: the horizontal calibration print with two head
// groups of eight heads at 720 dpi, 26400 x 12800 pixels of 4 bytes. Figures: time per build and
// the process's peak resident memory after the builds (VmHWM).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "patterns/HorCalibrationPrintPattern.h"

namespace {

double PeakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_HorCalibrationPrintLargest(benchmark::State& state)
{
    HorCalibrationPrintShape shape;
    shape.heads = 8;
    shape.groups = 2;
    shape.scale = 1;
    shape.overlap = [](int) { return 40.0; };
    for (auto _ : state) {
        CDrawCanvas canvas;
        canvas.SetCaption("bench");
        BuildHorCalibrationPattern(canvas, shape, 100);
        benchmark::DoNotOptimize(canvas.m_bitmap->Row(0));
        state.counters["width"] = canvas.m_bitmap->Width();
        state.counters["height"] = canvas.m_bitmap->Height();
    }
    state.counters["peak_mb"] = PeakResidentMb();
}
BENCHMARK(BM_HorCalibrationPrintLargest)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
