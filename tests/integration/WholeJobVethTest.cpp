// A whole job over veth: the engine's pass blocks through the job start, pass loop and end of job
// to a simulated board, which fires each band it holds; what it printed equals what the engine
// produced, and its media moved by the pass feeds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "platform/net/PcapPort.h"
#include "platform/os/Files.h"
#include "printdata/BandFrame.h"
#include "printjob/transmit/BandSendServices.h"
#include "printjob/transmit/PrintCommands.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printdata/EngineJobFixture.h"
#include "tests/printjob/routine/JobRunRig.h"

#ifdef ZORVIK_HAVE_BOARDSIM
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"
#include "tests/BuildPaths.h"

namespace {

// Sends the real pass command frame and runs the real band senders over the links.
class VethJob : public JobRunRig, public BandSendServices {
public:
    explicit VethJob(std::vector<Cwinpcap*> links) : links_(std::move(links)) {}
    ~VethJob() override { JoinBandSenders(); }

    std::vector<Cwinpcap*> Boards() override { return links_; }
    // Real time, as the window waits: the end of job reads "BufferFlag" only after its 500 ms,
    // by when the boards' status frames tell what they do now.
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::atomic<uint8_t>& BusyFlag(int index) override { return busy_[index]; }
    double Board0Status(const std::string& field) override
    {
        if (field != "BufferFlag" && field != "Pose")
            return JobRunRig::Board0Status(field);
        _Message* status = links_[0]->GetMessage("板卡状态");
        return status ? links_[0]->GetCodec()->getParmentValue(status, field) : 0;
    }
    int32_t SendPassCommand(int board, int32_t xdirection, int32_t frames, int32_t xfrequency, int32_t startpose,
                            int32_t columns, int32_t firefrequency, int32_t ystep, int32_t ydirection,
                            int32_t passIndex) override
    {
        JobRunRig::SendPassCommand(board, xdirection, frames, xfrequency, startpose, columns, firefrequency, ystep,
                                   ydirection, passIndex);
        return SendFrame(links_[size_t(board)], xdirection, frames, xfrequency, startpose, columns, firefrequency,
                         ystep);
    }
    void StartBandSenders(const std::vector<BandSendJob>& jobs, const std::vector<PRINTCMDINFO>& commands) override
    {
        JobRunRig::StartBandSenders(jobs, commands);  // recorded only (the rig's flags are not used)
        for (size_t k = 0; k < jobs.size(); ++k) {
            busy_[k] = 1;
            threads_.emplace_back([this, k, job = jobs[k], command = commands[k]] {
                SendBandThread(*this, unsigned(k), job, links_, inputs.boardHeads, command);
            });
        }
    }
    void JoinBandSenders() override
    {
        for (auto& t : threads_)
            t.join();
        threads_.clear();
    }
    // As the print pass thread does with FullFlag flow control: board 0's queued command sent, its
    // feed turned into pulses.
    void QueuePassCommands(const std::vector<PRINTCMDINFO>& commands) override
    {
        JobRunRig::QueuePassCommands(commands);
        for (const PRINTCMDINFO& c : commands) {
            const int32_t ystep = int32_t(c.yStep / GetStepFactorForNozzles(c.passHeight));
            feeds += ystep;
            SendFrame(links_[size_t(c.boardIndex)], c.xDirection, c.fireFrameCount, c.xFrequency, c.startPosition,
                      c.fireColumns, c.fireFrequency, ystep);
        }
    }
    double feeds = 0;
    // The link state is the real link's (a dropped adapter is seen), not the rig's flag.
    bool linkFromBoard = false;
    bool IsLinkLost() override { return linkFromBoard ? links_[0]->IsConnected() == 0 : JobRunRig::IsLinkLost(); }
    bool WaitMotionComplete(int delayMs) override
    {
        return linkFromBoard ? !IsLinkLost() : JobRunRig::WaitMotionComplete(delayMs);
    }
    bool IsCancelRequested() override { return busy_[kCancelRequest].load() != 0; }
    void RequestCancel() override { busy_[kCancelRequest] = 1; }

    // --- BandSendServices
    bool IsPauseActive() override { return false; }
    bool IsExtraPassPending() override { return JobRunRig::IsExtraPassPending(); }
    bool IsPatternPrint() override { return false; }
    void SetPassCommandFailed() override {}
    void WriteLog(int code, const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(logLock_);
        JobRunRig::WriteLog(code, text);
    }
    void WriteErrorLog(int, const std::string&) override {}
    bool SendPrintInstruction(double band, double frames, Cwinpcap* board) override
    {
        return ::SendPrintInstruction(board, band, frames, nullptr);
    }
    bool CheckPrintReturn(Cwinpcap* board, double band, double frames) override
    {
        return ::CheckPrintReturn(board, band, frames, nullptr);
    }
    int SendPrintCommand(Cwinpcap* board) override
    {
        _Message* msg = board->GetMessage("打印指令");
        Decode* codec = board->GetCodec();
        ScopedLock hold(&msg->lock);
        codec->setValue(msg, "type", 2);
        codec->setValue(msg, "checkn", 0);
        codec->recode_msg(msg, msg->rawbuf);
        return board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) == 0 ? 1 : 0;
    }
    int32_t SendPassCommand(int32_t xdirection, int32_t frames, int32_t xfrequency, int32_t startpose,
                            int32_t columns, int32_t firefrequency, int32_t ystep, int32_t, Cwinpcap* board,
                            int32_t) override
    {
        return SendFrame(board, xdirection, frames, xfrequency, startpose, columns, firefrequency, ystep);
    }
    double GetStepFactorForNozzles(double) override { return 0.01; }

private:
    static int32_t SendFrame(Cwinpcap* board, int32_t xdirection, int32_t frames, int32_t xfrequency,
                             int32_t startpose, int32_t columns, int32_t firefrequency, int32_t ystep)
    {
        _Message* msg = board->GetMessage("开始打印");
        Decode* codec = board->GetCodec();
        ScopedLock hold(&msg->lock);
        codec->setValue(msg, "type", 1);
        codec->setValue(msg, "command", 10);
        codec->setValue(msg, "xdirection", uint32_t(xdirection));
        codec->setValue(msg, "fireframecount", uint32_t(frames));
        codec->setValue(msg, "xfrequency", uint32_t(xfrequency));
        codec->setValue(msg, "startpose", uint32_t(startpose));
        codec->setValue(msg, "firefrequency", uint32_t(firefrequency));
        codec->setValue(msg, "ystep", uint32_t(ystep));
        codec->setValue(msg, "FireNO_1_pass", uint32_t(columns));
        codec->setValue(msg, "ydirectiron", 1);
        codec->recode_msg(msg, msg->rawbuf);
        return board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) == 0 ? 0 : -1;
    }

    std::vector<Cwinpcap*> links_;
    std::atomic<uint8_t> busy_[12] = {};
    std::vector<std::thread> threads_;
    std::mutex logLock_;
};

// The engine job, every block it hands out copied as it is taken.
class TappedBlocks : public PassBlockSource {
public:
    explicit TappedBlocks(PrnEngineJob& job) : job_(job) {}
    PassBlockHeader* NextBlock() override
    {
        PassBlockHeader* b = job_.NextBlock();
        if (b)
            copies.push_back(CopyBlock(*b));
        return b;
    }
    void Close() override
    {
        testing::internal::CaptureStdout();
        job_.Close();
        testing::internal::GetCapturedStdout();
    }
    bool Ended() override { return job_.Ended(); }
    std::vector<CopiedBlock> copies;

private:
    PrnEngineJob& job_;
};

// The band frames of the printed blocks as the board should see them: per band, its frame count
// and its 832-byte frames in order (the independent checker's expectation file).
std::string Expectations(const std::vector<const CopiedBlock*>& printed, int boardByte)
{
    static const char digits[] = "0123456789abcdef";
    std::string json = "{\"boardByte\": " + std::to_string(boardByte) + ", \"bands\": [";
    for (size_t p = 0; p < printed.size(); ++p) {
        const CopiedBlock& b = *printed[p];
        const size_t records = b.frames.size() / BandFrame::kRecordBytes;
        uint32_t band = 0;
        std::string hex;
        for (size_t i = 0; i < records; ++i) {
            const uint8_t* record = b.frames.data() + i * BandFrame::kRecordBytes;
            if (i == 0)
                band = uint32_t(record[32]) << 24 | uint32_t(record[33]) << 16 | uint32_t(record[34]) << 8 | record[35];
            for (size_t k = 16; k < BandFrame::kRecordBytes; ++k) {
                hex += digits[record[k] >> 4];
                hex += digits[record[k] & 15];
            }
        }
        json += std::string(p ? ", " : "") + "{\"band\": " + std::to_string(band) +
                ", \"frames\": " + std::to_string(records) + ", \"hex\": \"" + hex + "\"}";
    }
    return json + "]}";
}

bool WriteText(const std::string& path, const std::string& text)
{
    return platform::WriteFile(path, text.data(), text.size());
}

// Runs the independent frame checker; its output on failure.
bool CheckCapture(const std::string& pcap, const std::string& expected, std::string& output)
{
    const std::string script = std::string(ZORVIK_SOURCE_DIR) + "/tests/integration/band_frame_check.py";
    const std::string command = "python3 " + script + " " + pcap + " " + expected + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe) == 0;
}

class WholeJobVeth : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        for (auto& t : helpers_)
            t.join();
        if (link_) link_->StopReceiveThread();
        if (sim_) sim_->Stop();
        link_.reset();
        sim_.reset();
        net_.reset();
        ProgramFolderTest::TearDown();
    }

    // One board with one head over veth, recording its traffic to `pcap` (empty: none).
    bool StartBoard(const PrintDataFaults& faults, const std::string& pcap)
    {
        net_ = std::make_unique<VethNetwork>(1);
        if (!net_->ok()) {
            ADD_FAILURE() << net_->error();
            return false;
        }
        simCodec_ = LoadBoardDefinitions();
        linkCodec_ = LoadBoardDefinitions();
        port_ = std::make_unique<PcapPort>();
        int opened = -1;
        net_->InBoardNamespace([&] { opened = port_->Open(net_->BoardAdapter(0)); });
        if (opened != 0) {
            ADD_FAILURE() << "board adapter";
            return false;
        }
        BoardSimConfig config;
        config.statusInterval = 0.02;
        config.headCount = 1;
        config.pcapPath = pcap;
        sim_ = std::make_unique<BoardSim>(*port_, *simCodec_, config);
        sim_->SetPrintDataFaults(faults);
        sim_->Start();
        link_ = std::make_unique<Cwinpcap>();
        link_->SetBoardIndex(-1);
        link_->SetBoardNumber(1);
        link_->SetCodec(linkCodec_.get());
        link_->SetConfiguredAdapters({net_->PcAdapter(0)});
        link_->SetReplyWait(1.0);
        link_->SetTimeout(1.0);
        link_->StartReceiveThread();
        return WaitFor([&] { return link_->IsConnected() != 0; }, 30);
    }

    // The engine job of a several-pass PRN file, bound to the board's link.
    std::unique_ptr<PrnEngineJob> OpenJob(EngineJobFixture& engine)
    {
        BandFrameSettings& f = engine.h.frames;
        f.boardHeads = {1};
        f.boardBytes = {uint8_t(link_->GetLearnedBoardByte())};
        f.addressWords = {link_->GetPcWord()};
        f.routingTable = {BandFrameSettings::RouteEntry(0, 0)};
        engine.shape.height = 3000;  // several passes of the head
        engine.path = engine.dir.File("job.prn");
        EXPECT_TRUE(synthprn::WriteFile(engine.path, synthprn::File(engine.shape)));
        engine.job.prnPath = engine.path.c_str();
        engine.h.Bind();
        PrnEngine::OpenError error;
        auto handle = engine.engine.Open(engine.job, engine.h.s, &error);
        EXPECT_TRUE(handle) << int(error.failure);
        if (handle) handle->Start();
        return handle;
    }

    // A helper thread of the test (it inherits the PC namespace); joined in TearDown.
    template <class F>
    void Helper(F body)
    {
        helpers_.emplace_back(std::move(body));
    }

    static std::vector<const CopiedBlock*> Printed(const TappedBlocks& blocks)
    {
        std::vector<const CopiedBlock*> printed;
        for (const auto& b : blocks.copies)
            if (b.header.blank == 0) printed.push_back(&b);
        return printed;
    }

    std::unique_ptr<VethNetwork> net_;
    std::unique_ptr<Decode> simCodec_, linkCodec_;
    std::unique_ptr<PcapPort> port_;
    std::unique_ptr<BoardSim> sim_;
    std::unique_ptr<Cwinpcap> link_;
    std::vector<std::thread> helpers_;
};

// With FullFlag flow control (the pass-command thread sends) and without it (the pass loop waits
// for "BufferFlag" 0 twice and sends): every band fired once, frame for frame as the engine made it,
// and the independent checker agrees with the capture.
class WholeJobVethFlow : public WholeJobVeth, public testing::WithParamInterface<bool> {};

TEST_P(WholeJobVethFlow, OneBoardOneHeadPrintsEveryBandOnceAndFeedsThePaper)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string pcap = Exe("board0.pcap");
    ASSERT_TRUE(StartBoard({}, pcap));
    EngineJobFixture engine(1);
    auto handle = OpenJob(engine);
    ASSERT_TRUE(handle);

    VethJob job({link_.get()});
    job.fullFlag = GetParam();
    job.inputs.terminalDots = 1 << 30;
    job.settings.endStep = true;
    TappedBlocks blocks(*handle);
    ASSERT_TRUE(job.Run(blocks)) << (job.messages.empty() ? "" : job.messages[0]);

    const std::vector<const CopiedBlock*> printed = Printed(blocks);
    ASSERT_GE(printed.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return sim_->FiredPasses() >= printed.size(); }, 10));
    const BandBufferState state = sim_->PrintData();
    ASSERT_EQ(state.media.fired.size(), printed.size());
    if (job.fullFlag) {
        EXPECT_EQ(state.media.mediaPulses, job.feeds);
        EXPECT_GT(job.feeds, 0);
    } else {
        EXPECT_TRUE(job.queued.empty());
        EXPECT_GT(state.media.mediaPulses, 0);
    }
    for (size_t p = 0; p < printed.size(); ++p) {
        SCOPED_TRACE(p);
        const PassBlockHeader& h = printed[p]->header;
        const FiredPass& fired = state.media.fired[p];
        EXPECT_EQ(fired.bandIndex, uint32_t(h.bandIndex));
        EXPECT_EQ(fired.startPosition, int64_t(h.xOffset) + job.inputs.xStartDots);
        EXPECT_EQ(fired.direction, h.direction);
        EXPECT_EQ(fired.columns, uint32_t(h.columns));
        ASSERT_EQ(fired.frames.size(), size_t(h.columns));
        for (size_t i = 0; i < fired.frames.size(); ++i) {
            const uint8_t* record = printed[p]->frames.data() + i * BandFrame::kRecordBytes + BandFrame::kHeaderBytes;
            ASSERT_TRUE(std::equal(fired.frames[i].begin(), fired.frames[i].end(), record)) << "frame " << i;
        }
    }
    EXPECT_EQ(state.badChecksums, 0u);
    for (uint32_t r : state.receipts)
        EXPECT_EQ(r, 1u);  // the last band's frames, each once

    sim_->Stop();  // the capture complete on disk
    const std::string expected = Exe("expected.json");
    ASSERT_TRUE(WriteText(expected, Expectations(printed, link_->GetLearnedBoardByte())));
    std::string output;
    EXPECT_TRUE(CheckCapture(pcap, expected, output)) << output;
}

INSTANTIATE_TEST_SUITE_P(FullFlagOrBufferFlag, WholeJobVethFlow, testing::Bool());

// The checker itself catches a broken capture: one data byte of a band frame changed.
TEST_F(WholeJobVeth, FrameCheckerRefusesAChangedFrame)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string pcap = Exe("board0.pcap");
    ASSERT_TRUE(StartBoard({}, pcap));
    EngineJobFixture engine(1);
    auto handle = OpenJob(engine);
    ASSERT_TRUE(handle);
    VethJob job({link_.get()});
    job.fullFlag = true;
    job.inputs.terminalDots = 1 << 30;
    TappedBlocks blocks(*handle);
    ASSERT_TRUE(job.Run(blocks));
    const std::vector<const CopiedBlock*> printed = Printed(blocks);
    ASSERT_TRUE(WaitFor([&] { return sim_->FiredPasses() >= printed.size(); }, 10));
    sim_->Stop();

    std::string bytes;
    ASSERT_TRUE(platform::ReadFile(pcap, bytes));
    // The first band frame's first data byte (pcap header 24, record header 16, frame offset 24).
    size_t at = 24;
    while (at + 16 < bytes.size()) {
        const uint32_t length = uint8_t(bytes[at + 8]) | uint8_t(bytes[at + 9]) << 8 | uint8_t(bytes[at + 10]) << 16 |
                                uint32_t(uint8_t(bytes[at + 11])) << 24;
        if (length == 832 && bytes[at + 16 + 14] == 0 && bytes[at + 16 + 15] == 0) break;
        at += 16 + length;
    }
    ASSERT_LT(at + 16 + 24, bytes.size());
    bytes[at + 16 + 24] ^= 0x01;
    const std::string broken = Exe("broken.pcap");
    ASSERT_TRUE(WriteText(broken, bytes));
    const std::string expected = Exe("expected.json");
    ASSERT_TRUE(WriteText(expected, Expectations(printed, link_->GetLearnedBoardByte())));
    std::string output;
    EXPECT_FALSE(CheckCapture(broken, expected, output));
    EXPECT_NE(output.find("checksum"), std::string::npos) << output;
    EXPECT_NE(output.find("frame bytes differ"), std::string::npos) << output;
}

// The PC's adapter goes down while bands are sent: the job ends with the link failure, its senders
// joined, nothing left running.
TEST_F(WholeJobVeth, AdapterDownMidJobEndsWithTheLinkFailure)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(StartBoard({}, ""));
    EngineJobFixture engine(1);
    auto handle = OpenJob(engine);
    ASSERT_TRUE(handle);
    VethJob job({link_.get()});
    job.linkFromBoard = true;
    job.inputs.terminalDots = 1 << 30;
    const std::string adapter = net_->PcAdapter(0);
    Helper([this, adapter] {
        WaitFor([&] { return sim_->FiredPasses() >= 1; }, 30);
        EXPECT_EQ(std::system(("ip link set dev " + adapter + " down").c_str()), 0);
    });
    TappedBlocks blocks(*handle);
    EXPECT_FALSE(job.Run(blocks));
    ASSERT_FALSE(job.messages.empty());
    EXPECT_EQ(job.messages.back(), "Network connection failed, print canceled!");
    EXPECT_LT(sim_->FiredPasses(), Printed(blocks).size() + 1);
}

// A board whose "BufferFlag" never returns to 0 holds the end of job until the user cancels; then
// the job ends as cancelled (true) with every band fired once.
TEST_F(WholeJobVeth, BufferFlagNeverZeroHoldsTheJobUntilCancel)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    PrintDataFaults faults;
    faults.bufferFlagStuck = true;
    ASSERT_TRUE(StartBoard(faults, ""));
    EngineJobFixture engine(1);
    auto handle = OpenJob(engine);
    ASSERT_TRUE(handle);
    VethJob job({link_.get()});
    job.fullFlag = true;  // the passes go out; only the end of job waits for the flag
    job.inputs.terminalDots = 1 << 30;
    std::atomic<bool> ended{false};
    Helper([&] {
        // Held: still running a while after the last pass went out.
        WaitFor([&] { return job.queuedPasses.load() > 0 && sim_->FiredPasses() >= 2; }, 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(ended.load());
        job.RequestCancel();
    });
    TappedBlocks blocks(*handle);
    EXPECT_TRUE(job.Run(blocks));
    ended = true;
    EXPECT_TRUE(job.IsJobStopped());
    EXPECT_EQ(job.historyFinished, 0);
}

}  // namespace
#endif
