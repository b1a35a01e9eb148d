// Band send over one veth pair in a private network namespace: the same bands (8 heads stamped
// 7 us apart, 4 heads 15 us apart) go out through the paced sender (sync 1), the unpaced sender
// (sync 0) and a plain pcap_inject loop. A packet socket on the far end takes kernel receive time
// stamps (SO_TIMESTAMPNS); the figures are frames per second, the gaps between frames against the
// frame time, and the sender's CPU. Needs root (unshare, ip link).
//
//   bench_bandsend [bands per run, default 20] [columns per band, default 250]
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/PcapPort.h"
#include "printdata/BandFrame.h"

namespace {

// The frames of a band are built once as complete records, and each sending mode puts the same
// bytes onto one end of the pair while a thread at the other end collects arrival stamps. main
// first sets up the namespace and the links, then starts the receiver and opens both send handles,
// so no opening cost falls into a measurement. Run sends band after band and turns the stamps of
// each into gaps; Report makes one table row of them. The sending and receiving threads meet in
// the stamp list, which a mutex guards.
constexpr const char* kSendEnd = "zbs0";
constexpr const char* kReceiveEnd = "zbs1";
constexpr size_t kChunkFrames = 100;  // the board link's chunk

using Clock = std::chrono::steady_clock;

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Records of one band: columns x heads frames stamped `step` us apart from 0.
std::vector<uint8_t> MakeBand(int heads, int columns, uint32_t step)
{
    // With 8 heads and 250 columns this is 2000 frames, whose stamps at a step of 7 us span about
    // 14 ms.
    const size_t frames = size_t(heads) * size_t(columns);
    std::vector<uint8_t> records(frames * BandFrame::kRecordBytes, 0);
    BandFrameClock clock;
    for (size_t i = 0; i < frames; ++i) {
        uint8_t* record = records.data() + i * BandFrame::kRecordBytes;
        BandFrame::Reset(record, 1, 3, uint32_t(i), 0x237BBC9Au);
        // The payload differs from frame to frame and wraps at 256: frame 1 starts with 31, frame
        // 2 with 62.
        for (size_t k = 0; k < sizeof(BandFrame::data); ++k)
            record[offsetof(BandFrame, data) + k] = uint8_t(i * 31 + k);
        // The same clock goes in and comes out, so each stamp continues from the previous frame
        // and the order of the loop matters.
        StepBandFrameTimestamp(record, &clock, clock, step);
        // The checksum comes last, after the payload and the time stamp have been written.
        SetBandFrameChecksum(record);
    }
    return records;
}

// Kernel receive time stamps of band frames on the far end.
class Receiver {
public:
    // Returns false at the first step that fails and leaves the descriptor to the destructor. Must
    // succeed before Start, because the loop polls this socket.
    bool Open(const char* adapter)
    {
        fd_ = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        if (fd_ < 0) return false;
        const int on = 1;
        if (setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on)) != 0) return false;
        const int buffer = 64 << 20;
        // A 64 MiB buffer lets bursts wait in the kernel when the thread falls behind. The result
        // is not checked: if the request is refused, the socket keeps its former size and the run
        // goes on.
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof(buffer));
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL);
        address.sll_ifindex = int(if_nametoindex(adapter));
        // if_nametoindex gives 0 for an unknown name, and binding to index 0 would listen on every
        // interface, so 0 counts as a failure.
        return address.sll_ifindex != 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Receiver()
    {
        // The thread has to end before the descriptor is closed, or it would poll a closed or
        // reused number. This also covers the early returns of main, where destroying a thread
        // that is still joinable would terminate the process.
        Stop();
        if (fd_ >= 0) close(fd_);
    }
    void Start()
    {
        // Cleared before the thread exists, so that a loop started after an earlier Stop does not
        // end at once.
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
    }
    void Stop()
    {
        stop_ = true;
        // The joinable test makes a second Stop, or one without Start, harmless.
        if (thread_.joinable()) thread_.join();
    }
    // Time stamps (ns) taken since the last call.
    std::vector<int64_t> Take()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::vector<int64_t> out;
        // Swapping empties the list in one short step, so the receiving thread is hardly held up
        // and no stamp is handed out twice.
        out.swap(stamps_);
        return out;
    }

private:
    void Loop()
    {
        // Larger than a band frame on purpose: a longer foreign frame reports its greater length
        // and fails the size test instead of being cut down to a match.
        std::vector<uint8_t> frame(2048);
        char control[256];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit bounds how long Stop waits when no traffic arrives.
            if (poll(&p, 1, 20) <= 0) continue;
            iovec io{frame.data(), frame.size()};
            msghdr message{};
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            const ssize_t n = recvmsg(fd_, &message, 0);
            // Band frames only: 832 bytes, length word 0x0340 and frame type 0.
            if (n != ssize_t(BandFrame::kFrameBytes) || frame[12] != 0x03 || frame[13] != 0x40 || frame[14] != 0 ||
                frame[15] != 0)
                continue;
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec t;
                    // Copied out rather than read through a cast pointer, so the alignment of the
                    // control data does not matter.
                    std::memcpy(&t, CMSG_DATA(c), sizeof(t));
                    std::lock_guard<std::mutex> hold(mutex_);
                    // Widened to 64 bits before the multiplication, since seconds times 1e9 does
                    // not fit in 32 bits.
                    stamps_.push_back(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec);
                }
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<int64_t> stamps_;  // under mutex_
};

// Counts user and system time of the calling thread alone, so the receiver's work stays out of the
// sender's figure.
double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Nearest-rank percentile on a sorted private copy; the caller's order is kept. With 5 values and
// p 0.5, ceil(2.5) is 3, less 1 gives index 2, the middle one. An empty list gives NAN, which the
// table prints as such.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - (p > 0 ? 1 : 0));
    return values[at];
}

enum class Mode { Paced, Unpaced, PlainInject };

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Paced: return "paced sender (sync 1)";
    case Mode::Unpaced: return "sender, sync 0";
    case Mode::PlainInject: return "plain pcap_inject loop";
    }
    return "";
}

struct Result {
    size_t sent = 0, received = 0;
    double sendSeconds = 0, cpuSeconds = 0;
    std::vector<double> gaps;  // us, between frames of one band
};

// Sends one band; true when every record went out.
bool SendBand(Mode mode, PcapPort& port, pcap_t* plain, const std::vector<uint8_t>& band)
{
    const size_t frames = band.size() / BandFrame::kRecordBytes;
    if (mode == Mode::PlainInject) {
        for (size_t i = 0; i < frames; ++i) {
            // Skips the record header, because pcap_inject takes the bare frame, while
            // TransmitRecords below is given whole records.
            const uint8_t* data = band.data() + i * BandFrame::kRecordBytes + BandFrame::kHeaderBytes;
            if (pcap_inject(plain, data, BandFrame::kFrameBytes) != int(BandFrame::kFrameBytes)) return false;
        }
        return true;
    }
    for (size_t first = 0; first < frames; first += kChunkFrames) {
        // The last chunk may be shorter: 264 frames go out as 100, 100 and 64.
        const size_t count = std::min(kChunkFrames, frames - first);
        const size_t length = count * BandFrame::kRecordBytes;
        if (port.TransmitRecords(band.data() + first * BandFrame::kRecordBytes, length, mode == Mode::Paced) != length)
            return false;
    }
    return true;
}

Result Run(Mode mode, PcapPort& port, pcap_t* plain, Receiver& receiver, const std::vector<uint8_t>& band, int bands)
{
    Result result;
    const size_t frames = band.size() / BandFrame::kRecordBytes;
    for (int b = 0; b < bands; ++b) {
        // Throws away stamps that arrived after the previous band was collected, so they cannot be
        // counted for this one.
        receiver.Take();
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = Clock::now();
        if (!SendBand(mode, port, plain, band)) std::fprintf(stderr, "send failed: %s\n", port.LastError().c_str());
        const auto t1 = Clock::now();
        result.cpuSeconds += ThreadCpuSeconds() - cpu0;
        result.sendSeconds += std::chrono::duration<double>(t1 - t0).count();
        result.sent += frames;
        // The pause lies outside both the time and the CPU measurement.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the receiver drains
        const std::vector<int64_t> stamps = receiver.Take();
        result.received += stamps.size();
        // Starting at 1 within one band keeps the idle time between bands out of the gaps. A lost
        // frame shows as one long gap, about 14 us instead of 7.
        for (size_t i = 1; i < stamps.size(); ++i) result.gaps.push_back(double(stamps[i] - stamps[i - 1]) / 1000.0);
    }
    return result;
}

// The error of a gap is its absolute distance from the frame time, so 5 us and 9 us both count as
// 2 us off at a step of 7. CPU is given as a share of the sending time and per frame: 7 ms of CPU
// over 14 ms and 2000 frames is 50% and 3.5 us.
void Report(const char* band, double frameMicros, Mode mode, const Result& r)
{
    std::vector<double> errors;
    for (double g : r.gaps) errors.push_back(std::fabs(g - frameMicros));
    std::printf("| %-22s | %-8s | %9.0f | %6.2f | %6.2f | %6.2f | %7.2f | %5.0f%% | %5.2f | %zu/%zu |\n", ModeName(mode),
                band, double(r.sent) / r.sendSeconds, Percentile(r.gaps, 0.5), Percentile(r.gaps, 0.99),
                Percentile(errors, 0.5), Percentile(errors, 0.99), 100.0 * r.cpuSeconds / r.sendSeconds,
                1e6 * r.cpuSeconds / double(r.sent), r.received, r.sent);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so a run has at least one band and
    // one column.
    const int bands = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int columns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 250;
    // A network namespace of this process alone: the veth pair goes with it when the process ends.
    if (unshare(CLONE_NEWNET) != 0) {
        std::perror("unshare(CLONE_NEWNET) (needs root)");
        return 1;
    }
    // The shells started here inherit the new namespace, as does the receiver thread created
    // later; both must therefore come after unshare.
    if (!Shell(std::string("ip link add ") + kSendEnd + " type veth peer name " + kReceiveEnd) ||
        !Shell(std::string("ip link set ") + kSendEnd + " up") || !Shell(std::string("ip link set ") + kReceiveEnd + " up")) {
        std::fprintf(stderr, "ip link failed (iproute2 needed)\n");
        return 1;
    }
    // No IPv6 chatter on the pair.
    Shell("sysctl -qw net.ipv6.conf.all.disable_ipv6=1 >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    Receiver receiver;
    if (!receiver.Open(kReceiveEnd)) {
        std::perror("packet socket");
        return 1;
    }
    receiver.Start();
    PcapPort port;
    if (port.Open(kSendEnd) != 0) {
        std::fprintf(stderr, "pcap open: %s\n", port.LastError().c_str());
        return 1;
    }
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* plain = pcap_create(kSendEnd, error);
    // A handle from pcap_create cannot send until it is activated. Negative results are errors;
    // positive ones are warnings and are accepted.
    if (plain == nullptr || pcap_activate(plain) < 0) {
        std::fprintf(stderr, "pcap: %s\n", plain ? pcap_geterr(plain) : error);
        return 1;
    }

    struct Band {
        const char* name;
        int heads;
        uint32_t step;
    };
    // The steps give nearly the same time per column: 8 x 7 = 56 us and 4 x 15 = 60 us.
    const Band shapes[] = {{"8 heads", 8, 7}, {"4 heads", 4, 15}};
    std::printf("%d bands of %d columns per run; frames in chunks of %zu through the ports\n\n", bands, columns,
                kChunkFrames);
    std::printf("| sender | band | frames/s | gap p50 us | gap p99 us | err p50 us | err p99 us | CPU | CPU us/frame | "
                "received/sent |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Band& shape : shapes) {
        const std::vector<uint8_t> band = MakeBand(shape.heads, columns, shape.step);
        for (Mode mode : {Mode::Paced, Mode::Unpaced, Mode::PlainInject})
            Report(shape.name, double(shape.step), mode, Run(mode, port, plain, receiver, band, bands));
    }
    pcap_close(plain);
    port.Close();
    receiver.Stop();
    return 0;
}
