// Time to read one board's whole parameter image (9728 bytes, 76 blocks of 128) from the boardsim
// program over a veth pair, with the frames exchanged, against its floor: per block one request,
// its acknowledgement and the reply (3 frames), and one round trip of an acknowledged frame (the
// read has no fixed sleeps of its own). The round trip is measured on the same link in turns with
// the reads: each round sends 76 acknowledged commands, then reads the image once, so a load that
// comes and goes weighs on both; the figures are the medians over the rounds. The board program
// runs on a CPU of its own, apart from the reader's.
#include <benchmark/benchmark.h>

#include <sched.h>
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
#include "tests/BuildPaths.h"

namespace {

constexpr int kImageBytes = 9728;
constexpr int kBlocks = kImageBytes / 128;
constexpr double kLowerBoundFrames = kBlocks * 3.0;
constexpr int kRounds = 21;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(double(values.size() - 1) * q + 0.5)];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// Splits the CPUs this process may use: the last one for the board program, the others for the
// reader (this process and the threads it starts from now on). Empty with fewer than two CPUs.
std::string PinReaderApartFromBoard() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return {};
    int board = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) board = c;
    cpu_set_t reader = allowed;
    CPU_CLR(board, &reader);
    if (sched_setaffinity(0, sizeof reader, &reader) != 0) return {};
    return std::to_string(board);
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
    const std::string boardCpu = PinReaderApartFromBoard();
    std::vector<std::string> board = {BOARDSIM_PROGRAM, "--adapter", net.BoardAdapter(0), "--status-ms", "50",
                                      "--eeprom", seed};
    if (!boardCpu.empty()) board.insert(board.begin(), {"taskset", "-c", boardCpu});
    net.SpawnInBoardNamespace(board);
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

    const uint32_t sequenceBefore = link->GetSequenceCounter();
    const int32_t resendsBefore = link->GetNoReplyCount();
    const uint64_t repliesBefore = link->GetBlockReadReply().serial;
    std::vector<double> acks, images, blocks;
    std::vector<uint8_t> read(kImageBytes);
    bool same = true;
    int commands = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kBlocks; ++i) {
                CommandPacket packet;
                const auto start = std::chrono::steady_clock::now();
                ++commands;
                if (link->SendPacketWithRetry(packet.bytes, CommandPacket::kSize) == 0)
                    acks.push_back(Seconds(std::chrono::steady_clock::now() - start));
            }
            std::fill(read.begin(), read.end(), 0);
            const auto start = std::chrono::steady_clock::now();
            auto blockStart = start;
            for (int a = 0; a < kImageBytes; a += 128) {
                link->ReadEepromBlock(a, read.data() + a);
                const auto blockEnd = std::chrono::steady_clock::now();
                blocks.push_back(Seconds(blockEnd - blockStart));
                blockStart = blockEnd;
            }
            images.push_back(Seconds(blockStart - start));
            same = same && read == image;
        }
    }
    if (acks.empty()) {
        state.SkipWithError("no command was acknowledged");
        std::remove(seed.c_str());
        return;
    }
    const double ackMedian = Quantile(acks, 0.5);
    const double floorSeconds = kBlocks * ackMedian;
    const double imageMedian = Quantile(images, 0.5);
    const double reads = double(images.size());
    // The image reads' own frames: the acknowledged commands between them are taken out.
    const double requests = (double(link->GetSequenceCounter() - sequenceBefore) - commands) / reads;
    const double resends = double(link->GetNoReplyCount() - resendsBefore) / reads;
    const double replies = double(link->GetBlockReadReply().serial - repliesBefore) / reads;
    const double frames = requests + resends + requests + replies;  // every request is acknowledged once
    state.counters["rounds"] = reads;
    state.counters["frames_per_image"] = frames;
    state.counters["x_frame_bound"] = frames / kLowerBoundFrames;
    state.counters["image_median_ms"] = imageMedian * 1e3;
    state.counters["image_p90_ms"] = Quantile(images, 0.9) * 1e3;
    state.counters["ack_median_ms"] = ackMedian * 1e3;
    state.counters["ack_p90_ms"] = Quantile(acks, 0.9) * 1e3;
    state.counters["floor_ms"] = floorSeconds * 1e3;
    state.counters["x_floor"] = imageMedian / floorSeconds;
    // One block against one acknowledged command, median to median: the reads' time per block apart
    // from their slow outliers, which a sum of 76 blocks carries and a median does not.
    state.counters["block_median_ms"] = Quantile(blocks, 0.5) * 1e3;
    state.counters["x_block"] = Quantile(blocks, 0.5) / ackMedian;
    state.counters["block_mean_ms"] = Mean(blocks) * 1e3;
    state.counters["ack_mean_ms"] = Mean(acks) * 1e3;
    state.counters["board_cpu"] = boardCpu.empty() ? -1 : std::stoi(boardCpu);
    state.counters["image_ok"] = same ? 1 : 0;
    link->StopReceiveThread();
    link.reset();
    std::remove(seed.c_str());
}
BENCHMARK(ReadParameterImageOverVeth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
