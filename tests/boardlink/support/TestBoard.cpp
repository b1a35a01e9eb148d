/*
 * Plays the board's end of a link for tests: a thread of its own sends status frames at intervals
 * and answers command frames with print returns, scripted replies or deliberate faults. The frame
 * builders here fill a zeroed buffer, stamp the header and compute the checksum last, since a
 * later change would leave it out of date. What the test thread can change is kept under the mutex
 * or in atomics, and the board thread copies the guarded values before it sends.
 */
#include "tests/boardlink/support/TestBoard.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "boardlink/link/NetPacketHeader.h"
#include "boardlink/link/WireBytes.h"
#include "tools/boardsim/BoardFrames.h"
#include "tests/BuildPaths.h"

namespace linktest {

namespace {
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frame must already have its final size, at least 12 bytes, because the length is taken from
// it. The checksum is left to the caller's Reseal.
void BoardHeader(std::vector<uint8_t>& f, uint8_t pcByte, uint8_t boardByte, uint16_t type) {
    const uint8_t head[12] = {pcByte, 0x23, 0xFC, 0x98, 0x10, 0x99, boardByte, 0x00, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 12; ++i) f[size_t(i)] = head[i];
    NetPacketHeader::SetLength(f.data(), uint16_t(f.size()));
    NetPacketHeader::SetType(f.data(), type);
}
}  // namespace

std::unique_ptr<Decode> LoadBoardCodec() {
    const std::string dir = std::string(ZORVIK_SOURCE_DIR) + "/resources/codec/";
    return Decode::FromText(ReadFile(dir + "servercfg.xml"), ReadFile(dir + "sheets.csv"));
}

TestBoard::TestBoard(Decode& codec, std::unique_ptr<RawPort> port, uint8_t boardByte)
    : codec_(codec), port_(std::move(port)), boardByte_(boardByte), status_{{"InitStatus", 1}} {
    // Collected with the simulated boards' captures when BOARDSIM_PCAP_DIR is set.
    const std::string capture = PcapFileWriter::EnvironmentPath("testboard", boardByte);
    if (!capture.empty()) pcap_.Open(capture);
    // Started last, because Run uses the capture and the other members straight away.
    thread_ = std::thread([this] { Run(); });
}

TestBoard::~TestBoard() {
    // Run tests this flag once per pass, and the join keeps the port and the other members alive
    // until it has left.
    stop_ = true;
    thread_.join();
}

std::vector<uint8_t> BuildStatusFrame(Decode& codec, const std::map<std::string, double>& values,
                                      uint8_t boardByte) {
    _Message* m = codec.create_msg_by_Name("板卡状态");
    for (const auto& [key, value] : values) codec.setValue(m, key, value);
    std::vector<uint8_t> f(256, 0);
    codec.recode_msg(m, f.data());
    codec.ReleaseMessage(m);
    // Stamped after encoding, so the header bytes replace whatever recode_msg put there.
    BoardHeader(f, 0x7B, boardByte, NetPacketHeader::kTypeStatus);
    Reseal(f);
    return f;
}

std::vector<uint8_t> BuildPrintReturn(uint32_t sequence, uint8_t boardByte) {
    std::vector<uint8_t> f(88, 0);
    BoardHeader(f, 0x7B, boardByte, NetPacketHeader::kTypePrintReturn);
    f[20] = 1;  // ReturnFlag
    // High byte first: sequence 0x01020304 fills bytes 24 to 27 with 01 02 03 04.
    wire::PutBe32(f.data() + 24, sequence);
    Reseal(f);
    return f;
}

void Reseal(std::vector<uint8_t>& frame) {
    NetPacketHeader::SetChecksum(frame.data(), int32_t(frame.size()));
}

std::vector<uint8_t> TestBoard::StatusFrame(const std::map<std::string, double>& values) const {
    return BuildStatusFrame(codec_, values, boardByte_);
}

std::vector<uint8_t> TestBoard::PrintReturn(uint32_t sequence) const {
    return BuildPrintReturn(sequence, boardByte_);
}

void TestBoard::SetStatusValues(std::map<std::string, double> values) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole map, so the initial InitStatus of 1 is lost unless the new values include
    // it.
    status_ = std::move(values);
}

void TestBoard::SetAckDropRatio(double ratio, unsigned seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropRatio_ = ratio;
    // Reseeding makes the pattern of drops repeatable. A ratio of 0 drops nothing and 1 drops all.
    random_.seed(seed);
}

void TestBoard::SetAnswer(std::function<Answer(const std::vector<uint8_t>& command)> answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
}

std::vector<uint8_t> TestBoard::BlockReply(uint32_t start) const {
    std::vector<uint8_t> f = boardframes::GroupedBlockReply(start, BlockByte);
    boardframes::StampFromBoard(f.data(), f.size(), 0x7B, boardByte_, 0);
    return f;
}

std::vector<uint32_t> TestBoard::Sequences() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sequences_;
}

void TestBoard::Send(std::vector<uint8_t> f) {
    pcap_.Write(f.data(), f.size());
    port_->Send(f.data(), f.size());
}

void TestBoard::Run() {
    auto nextStatus = std::chrono::steady_clock::now();
    uint32_t lastSeen = ~0u;
    while (!stop_) {
        if (speaking_ && std::chrono::steady_clock::now() >= nextStatus) {
            std::map<std::string, double> values;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                values = status_;
            }
            Send(StatusFrame(values));
            // Counted from now and not from the missed due time, so a delay does not cause a burst
            // of status frames.
            nextStatus = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        }
        RawFrame in;
        if (port_->Receive(in, 1) != 1) continue;
        pcap_.Write(in.bytes.data(), in.bytes.size());
        if (in.bytes.size() < 20) continue;
        if (NetPacketHeader::GetType(in.bytes.data()) != NetPacketHeader::kTypeToBoard) continue;
        const uint32_t seq = NetPacketHeader::GetSequence(in.bytes.data());
        bool drop = false;
        std::function<Answer(const std::vector<uint8_t>&)> answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the checks for silence below, so commands to a mute board are listed
            // too.
            sequences_.push_back(seq);
            drop = dropRatio_ > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < dropRatio_;
            answer = answer_;
        }
        if (!speaking_ || neverAck_) continue;
        // A script replaces the stale and drop rules. It runs without the lock, so it may call the
        // setters.
        if (answer) {
            Answer a = answer(in.bytes);
            if (a.acknowledge) {
                ++acks_;
                Send(PrintReturn(seq));
            }
            for (std::vector<uint8_t>& f : a.after) Send(std::move(f));
            continue;
        }
        // If frame 5 arrives twice, the first attempt is answered with 4 and the second with 5.
        // The stale reply is not counted in acks_.
        if (staleFirst_ && seq != lastSeen) {
            lastSeen = seq;
            Send(PrintReturn(seq - 1));
            continue;
        }
        lastSeen = seq;
        if (drop) continue;
        ++acks_;
        Send(PrintReturn(seq));
    }
}

}  // namespace linktest
