// The dispatcher decodes every status frame of a board (limit: 100 a second per board, nine boards),
// and a command waits for its acknowledgement (limit: 500 acknowledged commands a second per link
// when the board answers at once).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boardlink/link/CommandPacket.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "codec/Decode.h"
#include "bench/BuiltInCodec.h"
#include "platform/net/MemoryNetwork.h"

namespace {

using bench::BuiltInCodec;

// Measures how fast a link handles incoming status frames and how fast it gets commands
// acknowledged, each set against its required rate. The first benchmark hands one prepared frame
// straight to the link, with no network or second thread. The second connects a link to an
// in-memory network where a responder thread plays the board. Both build their frames here,
// zero-filled behind a fixed head, and callers must set the checksum after their last change to
// the bytes.
std::vector<uint8_t> BoardFrame(uint16_t type, uint16_t length) {
    std::vector<uint8_t> f(length, 0);
    const uint8_t head[12] = {0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 12; ++i) f[size_t(i)] = head[i];
    NetPacketHeader::SetLength(f.data(), length);
    NetPacketHeader::SetType(f.data(), type);
    return f;
}

// Call after the timed loop, when the iteration count is final. x_limit is the measured rate over
// the limit: 1800 frames a second against 900 gives 2, and below 1 the limit is missed.
void Rate(benchmark::State& state, double limitPerSecond) {
    state.counters["per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_limit"] =
        benchmark::Counter(double(state.iterations()) / limitPerSecond, benchmark::Counter::kIsRate);
}

void DispatchStatusFrame(benchmark::State& state) {
    Cwinpcap link;
    link.SetBoardIndex(-1);
    // The first use loads the codec here, before the timed loop.
    link.SetCodec(&BuiltInCodec());
    RawFrame frame;
    frame.bytes = BoardFrame(NetPacketHeader::kTypeStatus, 256);
    frame.bytes[66] = 3;  // a pulse-width sub-message
    frame.bytes[69] = 1;
    NetPacketHeader::SetChecksum(frame.bytes.data(), 256);
    frame.wireLength = 256;
    for (auto _ : state) benchmark::DoNotOptimize(link.HandleReceivedFrame(frame));
    // Nine boards at 100 frames a second each make 900.
    Rate(state, 900.0);
}
BENCHMARK(DispatchStatusFrame);

void AcknowledgedCommand(benchmark::State& state) {
    MemoryNetwork net;
    auto board = net.Attach("mem0");
    std::atomic<bool> stop{false};
    std::thread responder([&] {
        // Built once, since the same status frame is sent again and again.
        const auto status = [] {
            auto f = BoardFrame(NetPacketHeader::kTypeStatus, 256);
            f[24] = 1;  // initialised
            NetPacketHeader::SetChecksum(f.data(), 256);
            return f;
        }();
        auto nextStatus = std::chrono::steady_clock::now();
        while (!stop) {
            if (std::chrono::steady_clock::now() >= nextStatus) {
                board->Send(status.data(), status.size());
                // Advancing from the due time rather than from now keeps the average at 100 a
                // second; after a delay the missed frames follow one per pass.
                nextStatus += std::chrono::milliseconds(10);
            }
            RawFrame in;
            if (board->Receive(in, 1) != 1 || in.bytes.size() < 20) continue;
            auto reply = BoardFrame(NetPacketHeader::kTypePrintReturn, 88);
            reply[20] = 1;
            // The command's own sequence number goes into the reply, so the acknowledgement refers
            // to that command.
            wire::PutBe32(reply.data() + 24, NetPacketHeader::GetSequence(in.bytes.data()));
            NetPacketHeader::SetChecksum(reply.data(), 88);
            board->Send(reply.data(), reply.size());
        }
    });
    Cwinpcap link;
    link.SetPortFactory(net.Factory());
    link.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    link.SetLinkSpeedSource([](const std::string&) { return 0.0; });
    link.SetBoardIndex(-1);
    link.SetCodec(&BuiltInCodec());
    // The port factory, adapters and codec are set before the thread starts to use the link.
    link.StartReceiveThread();
    while (!link.IsConnected()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
        CommandPacket p;
        if (link.SendPacketWithRetry(p.bytes, CommandPacket::kSize) != 0) state.SkipWithError("send failed");
    }
    Rate(state, 500.0);
    // The link stops while the responder still runs. The responder must be joined before this
    // function returns, because it refers to local variables here.
    link.StopReceiveThread();
    stop = true;
    responder.join();
}
// The sending thread spends time waiting for the reply, so a rate per CPU second would be too
// high: 1000 commands in 1 s with 0.1 s of CPU would read as 10000.
BENCHMARK(AcknowledgedCommand)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
