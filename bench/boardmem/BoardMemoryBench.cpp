// Time to read one board's whole parameter image (9728 bytes, 76 blocks of 128) from the boardsim
// program over a veth pair, with the frames exchanged, against its floor: per block one request,
// its acknowledgement and the reply (3 frames), and one round trip of an acknowledged frame (the
// read has no fixed sleeps of its own). The round trip is measured first on the same link: the
// median time of an acknowledged command (ack_median_ms, also reported with its 90th percentile).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VethNetwork.h"
#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"

namespace {

constexpr int kImageBytes = 9728;
constexpr int kBlocks = kImageBytes / 128;
constexpr double kLowerBoundFrames = kBlocks * 3.0;
constexpr int kRoundTrips = 400;

// Median and 90th percentile, in seconds, of an acknowledged command's send-to-acknowledgement time.
std::pair<double, double> AcknowledgedRoundTrip(Cwinpcap& link) {
    std::vector<double> times;
    for (int i = 0; i < kRoundTrips; ++i) {
        CommandPacket packet;
        const auto start = std::chrono::steady_clock::now();
        if (link.SendPacketWithRetry(packet.bytes, CommandPacket::kSize) != 0) continue;
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (times.empty()) return {0, 0};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ReadParameterImageOverVeth(benchmark::State& state) {
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string defs = std::string(ZORVIK_SOURCE_DIR) + "/resources/codec/";
    std::unique_ptr<Decode> codec = Decode::FromText(ReadFile(defs + "servercfg.xml"), ReadFile(defs + "sheets.csv"));
    const std::string seed = "/tmp/zorvik-bench-eeprom-" + std::to_string(getpid()) + ".bin";
    std::vector<uint8_t> image(kImageBytes);
    std::mt19937 random(1);
    for (uint8_t& b : image) b = uint8_t(random());
    std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    VethNetwork net(1);
    if (!codec || !net.ok()) {
        state.SkipWithError(net.ok() ? "definitions do not load" : net.error().c_str());
        std::remove(seed.c_str());
        return;
    }
    net.SpawnInBoardNamespace({BOARDSIM_PROGRAM, "--adapter", net.BoardAdapter(0), "--status-ms", "50", "--eeprom", seed});
    auto link = std::make_unique<Cwinpcap>();
    link->SetBoardIndex(-1);
    link->SetCodec(codec.get());
    link->SetConfiguredAdapters({net.PcAdapter(0)});
    link->StartReceiveThread();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (link->IsConnected() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (link->IsConnected() == 0) {
        state.SkipWithError("the board did not come up");
        std::remove(seed.c_str());
        return;
    }

    const auto [ackMedian, ack90] = AcknowledgedRoundTrip(*link);
    if (ackMedian <= 0) {
        state.SkipWithError("no command was acknowledged");
        std::remove(seed.c_str());
        return;
    }
    const double floorSeconds = kBlocks * ackMedian;
    const uint32_t sequenceBefore = link->GetSequenceCounter();
    const int32_t resendsBefore = link->GetNoReplyCount();
    const uint64_t repliesBefore = link->GetBlockReadReply().serial;
    std::vector<uint8_t> read(kImageBytes);
    bool same = true;
    for (auto _ : state) {
        for (int a = 0; a < kImageBytes; a += 128) link->ReadEepromBlock(a, read.data() + a);
        same = same && read == image;
    }
    const double runs = double(state.iterations());
    const double requests = double(link->GetSequenceCounter() - sequenceBefore) / runs;
    const double resends = double(link->GetNoReplyCount() - resendsBefore) / runs;
    const double replies = double(link->GetBlockReadReply().serial - repliesBefore) / runs;
    const double frames = requests + resends + requests + replies;  // every request is acknowledged once
    state.counters["frames_per_image"] = frames;
    state.counters["x_frame_bound"] = frames / kLowerBoundFrames;
    state.counters["s_per_image"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ack_median_ms"] = ackMedian * 1e3;
    state.counters["ack_p90_ms"] = ack90 * 1e3;
    state.counters["floor_ms"] = floorSeconds * 1e3;
    state.counters["x_floor"] =
        benchmark::Counter(runs * floorSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["image_ok"] = same ? 1 : 0;
    link->StopReceiveThread();
    link.reset();
    std::remove(seed.c_str());
}
BENCHMARK(ReadParameterImageOverVeth)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
