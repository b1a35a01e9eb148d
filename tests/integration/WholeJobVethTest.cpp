// A whole job over veth: the engine's pass blocks through the job start, pass loop and end of job
// to a simulated board, which fires each band it holds; what it printed equals what the engine
// produced, and its media moved by the pass feeds.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "common/ScopedLock.h"
#include "platform/net/PcapPort.h"
#include "printdata/BandFrame.h"
#include "printjob/BandSendServices.h"
#include "printjob/PrintCommands.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tests/printdata/EngineJobFixture.h"
#include "tests/printjob/JobRunRig.h"

#ifdef ZORVIK_HAVE_BOARDSIM
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

// Sends the real pass command frame and runs the real band senders over the links.
class VethJob : public JobRunRig, public BandSendServices {
public:
    explicit VethJob(std::vector<Cwinpcap*> links) : links_(std::move(links)) {}
    ~VethJob() override { JoinBandSenders(); }

    std::vector<Cwinpcap*> Boards() override { return links_; }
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
                SendBandThread(*this, unsigned(k), job, links_, headCounts, command);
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
    std::vector<CopiedBlock> copies;

private:
    PrnEngineJob& job_;
};

class WholeJobVeth : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        if (link_) link_->StopReceiveThread();
        if (sim_) sim_->Stop();
        link_.reset();
        sim_.reset();
        net_.reset();
        ProgramFolderTest::TearDown();
    }
    std::unique_ptr<VethNetwork> net_;
    std::unique_ptr<Decode> simCodec_, linkCodec_;
    std::unique_ptr<PcapPort> port_;
    std::unique_ptr<BoardSim> sim_;
    std::unique_ptr<Cwinpcap> link_;
};

TEST_F(WholeJobVeth, OneBoardOneHeadPrintsEveryBandOnceAndFeedsThePaper)
{
    const std::string why = VethNetwork::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    net_ = std::make_unique<VethNetwork>(1);
    ASSERT_TRUE(net_->ok()) << net_->error();
    simCodec_ = LoadBoardDefinitions();
    linkCodec_ = LoadBoardDefinitions();
    port_ = std::make_unique<PcapPort>();
    net_->InBoardNamespace([&] { ASSERT_EQ(port_->Open(net_->BoardAdapter(0)), 0); });
    BoardSimConfig config;
    config.statusInterval = 0.02;
    config.headCount = 1;
    sim_ = std::make_unique<BoardSim>(*port_, *simCodec_, config);
    sim_->Start();
    link_ = std::make_unique<Cwinpcap>();
    link_->SetBoardIndex(-1);
    link_->SetBoardNumber(1);
    link_->SetCodec(linkCodec_.get());
    link_->SetConfiguredAdapters({net_->PcAdapter(0)});
    link_->SetReplyWait(1.0);
    link_->StartReceiveThread();
    ASSERT_TRUE(WaitFor([&] { return link_->IsConnected() != 0; }, 30));

    EngineJobFixture engine(1);
    BandFrameSettings& f = engine.h.frames;
    f.boardHeads = {1};
    f.boardBytes = {uint8_t(link_->GetLearnedBoardByte())};
    f.addressWords = {link_->GetPcWord()};
    f.routingTable = {BandFrameSettings::RouteEntry(0, 0)};
    engine.shape.height = 3000;  // several passes of the head
    engine.path = engine.dir.File("job.prn");
    ASSERT_TRUE(synthprn::WriteFile(engine.path, synthprn::File(engine.shape)));
    engine.job.prnPath = engine.path.c_str();
    engine.h.Bind();
    PrnEngine::OpenError error;
    auto handle = engine.engine.Open(engine.job, engine.h.s, &error);
    ASSERT_TRUE(handle) << int(error.failure);
    handle->Start();

    VethJob job({link_.get()});
    // The board's "BufferFlag" counts what it holds: the loop does not wait for it between passes.
    job.fullFlag = true;
    job.inputs.terminalDots = 1 << 30;
    job.settings.endStep = true;
    TappedBlocks blocks(*handle);
    ASSERT_TRUE(job.Run(blocks)) << (job.messages.empty() ? "" : job.messages[0]);

    std::vector<const CopiedBlock*> printed;
    for (const auto& b : blocks.copies)
        if (b.header.blank == 0)
            printed.push_back(&b);
    ASSERT_GE(printed.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return sim_->PrintData().media.fired.size() >= printed.size(); }, 10));
    const BandBufferState state = sim_->PrintData();
    ASSERT_EQ(state.media.fired.size(), printed.size());
    EXPECT_EQ(state.media.mediaPulses, job.feeds);
    EXPECT_GT(job.feeds, 0);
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
}

}  // namespace
#endif
