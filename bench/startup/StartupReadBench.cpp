// The start-up configuration read of 1, 3 and 9 simulated boards (in process, status every 10 ms),
// with the read's own settle waits. Figures: milliseconds per read, frames exchanged per read, and
// x_floor = read time / the read's floor: its own fixed waits (waits_ms, see FixedWaits) plus one
// round trip for every frame the boards acknowledged during the read (the read goes board by board,
// frame by frame).
// The round trip (rtt_us) is the median time of an acknowledged command on board 0's link,
// measured before the reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boardlink/link/BoardLinkSet.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/waves/WaveformChecks.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tools/boardsim/InMemoryBoards.h"

namespace {

struct Machine {
    std::string root;
    InMemoryBoards boards;
    std::unique_ptr<startuprig::Rig> rig;

    explicit Machine(int count) {
        char tmpl[] = "/tmp/zorvik-bench-startup-XXXXXX";
        root = std::string(::mkdtemp(tmpl)) + "/";
        platform::MakeDir(root + "exe");
        platform::MakeDir(root + "exe/Log");
        platform::MakeDir(root + "exe/temp");
        platform::MakeDir(root + "data");
        platform::SetExeDirOverride(root + "exe");
        platform::SetDataRootOverride(root + "data");
        const uint16_t types[] = {0x1008, 0x1004, 0x18};
        boards.Start(
            count, {},
            [&](int i, BoardSimConfig& config) {
                config.headerType = types[i % 3];
                config.pulseWidth = 60;
            },
            [](int i, BoardSim& board) { board.SeedEeprom(startuprig::MakeImage(uint32_t(i), false, 0)); });
        rig = std::make_unique<startuprig::Rig>(count, [this](BoardLinkSet& links) { boards.ApplyTo(links); });
        rig->config->SetSettleWaits(true);
        connected = rig->Connect(20);
    }
    ~Machine() {
        rig.reset();
        boards.Stop();
        platform::SetExeDirOverride("");
        platform::SetDataRootOverride("");
        platform::RemoveTree(root);
    }
    uint64_t Frames() const {
        uint64_t n = 0;
        for (const auto& b : boards.Sims()) {
            const BoardSimCounters c = b->Counters();
            n += c.framesAccepted + c.acknowledgements + c.blockReplies;
        }
        return n;
    }
    uint64_t Acknowledgements() const {
        uint64_t n = 0;
        for (const auto& b : boards.Sims()) n += b->Counters().acknowledgements;
        return n;
    }
    // Median seconds from sending a command on board 0's link to its acknowledgement.
    double RoundTrip() {
        Cwinpcap* link = rig->links->Board(0);
        if (!link) return 0;
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            CommandPacket packet;
            const auto start = std::chrono::steady_clock::now();
            if (link->SendPacketWithRetry(packet.bytes, CommandPacket::kSize) != 0) continue;
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (times.empty()) return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }
    // The read's own fixed waits in seconds: its two settle pauses (0.1 and 0.5 s), 0.1 s after each
    // board's start-print message before the block reads and, when every board takes waveform
    // upgrades, the start-up checks' 0.1 s settle wait (Read waits for the checks). The rig lends
    // the checks no waveform downloader, so the read-back of the active waveform does not run.
    double FixedWaits() {
        double seconds = 0.6 + 0.1 * double(rig->links->Boards().size());
        if (rig->store->CanUpgradeWaveforms()) seconds += WaveformChecks::kSettleMs / 1000.0;
        return seconds;
    }
    bool connected = false;
};

void StartupRead(benchmark::State& state) {
    const int count = int(state.range(0));
    Machine machine(count);
    if (!machine.connected) {
        state.SkipWithError("boards not connected");
        return;
    }
    const double rtt = machine.RoundTrip();
    if (rtt <= 0) {
        state.SkipWithError("no command was acknowledged");
        return;
    }
    uint64_t frames = 0, acks = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t before = machine.Frames(), acksBefore = machine.Acknowledgements();
        const auto start = std::chrono::steady_clock::now();
        machine.rig->Read();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += machine.Frames() - before;
        acks += machine.Acknowledgements() - acksBefore;
    }
    const double reads = double(state.iterations());
    const double waits = machine.FixedWaits();
    const double floor = waits + double(acks) / reads * rtt;
    state.counters["frames"] = double(frames) / reads;
    state.counters["acks"] = double(acks) / reads;
    state.counters["rtt_us"] = rtt * 1e6;
    state.counters["waits_ms"] = waits * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["x_floor"] = seconds / reads / floor;
}

BENCHMARK(StartupRead)->Arg(1)->Arg(3)->Arg(9)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
