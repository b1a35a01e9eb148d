// Band transmission to simulated boards over veth: chunks, loss and resume, FullFlag, and the
// faults that must end a sender without a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VethNetwork.h"
#include "WaitFor.h"
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include <filesystem>
#include <fstream>
#include "common/ScopedLock.h"
#include "platform/net/PcapPort.h"
#include "printdata/BandFrame.h"
#include "printjob/transmit/BandSendServices.h"
#include "printjob/transmit/BandSender.h"
#include "printjob/records/ErrorLog.h"
#include "printjob/transmit/MotorParameters.h"
#include "printjob/transmit/PrintCommands.h"
#include "tests/printdata/EngineJobFixture.h"
#include "tests/common/ProgramFolderFixture.h"

#ifdef ZORVIK_HAVE_BOARDSIM
#include "tools/boardsim/BoardDefinitions.h"
#include "tools/boardsim/BoardSim.h"

namespace {

using Clock = std::chrono::steady_clock;

// The frame index a band record carries (big-endian, 20 bytes into the frame after its header).
uint32_t FrameIndexOf(const uint8_t* record)
{
    const uint8_t* index = record + BandFrame::kHeaderBytes + 20;
    // The most significant byte comes first: 00 00 01 2C gives 300.
    return uint32_t(index[0]) << 24 | uint32_t(index[1]) << 16 | uint32_t(index[2]) << 8 | index[3];
}

// Forwards to a real port and keeps the length of every band run handed to it and the index of
// every band frame it transmitted.
class CountingPort : public RawPort {
public:
    // The vectors are shared with the fixture and not owned here, because the link makes its ports
    // through a factory: whatever port it makes adds to the same lists, and they stay readable
    // after the port is gone.
    CountingPort(std::shared_ptr<std::vector<size_t>> runs, std::shared_ptr<std::vector<std::vector<uint8_t>>> sent,
                 std::shared_ptr<std::vector<uint32_t>> frames)
        : runs_(std::move(runs)), sent_(std::move(sent)), frames_(std::move(frames)) {}
    int Open(const std::string& adapter) override { return port_.Open(adapter); }
    bool IsOpen() const override { return port_.IsOpen(); }
    // Copies the frame before sending, so a frame whose send fails is listed as well. The lock is
    // released before the real send.
    int Send(const uint8_t* frame, size_t length) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sent_->emplace_back(frame, frame + length);
        }
        return port_.Send(frame, length);
    }
    int Receive(RawFrame& frame, int timeoutMs) override { return port_.Receive(frame, timeoutMs); }
    // Notes the length asked for and, separately, the frames really sent. If 100 records are
    // handed over and the port takes 40, runs_ gets the length of 100 and frames_ gets 40 indexes.
    size_t TransmitRecords(const uint8_t* records, size_t length, bool paced) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            runs_->push_back(length);
        }
        const size_t sent = port_.TransmitRecords(records, length, paced);
        std::lock_guard<std::mutex> lock(mutex_);
        // Steps over whole records only; a last record sent in part adds no index.
        for (size_t at = 0; at + BandFrame::kRecordBytes <= sent; at += BandFrame::kRecordBytes) {
            frames_->push_back(FrameIndexOf(records + at));
        }
        return sent;
    }
    void Close() override { port_.Close(); }
    std::string LastError() const override { return port_.LastError(); }
    std::string AdapterName() const override { return port_.AdapterName(); }

private:
    PcapPort port_;
    // Guards the lists against calls on this port from several threads. The tests read the runs
    // and frames after joining the sender.
    std::mutex mutex_;
    std::shared_ptr<std::vector<size_t>> runs_;
    std::shared_ptr<std::vector<std::vector<uint8_t>>> sent_;  // single frames the PC sent
    std::shared_ptr<std::vector<uint32_t>> frames_;
};

// The main window as the senders see it: real print instructions and checks over the links,
// recorded logs and pass commands.
class Window : public BandSendServices {
public:
    // A board's index holds its sender's flag: the fixture sets it to 1 before the start and takes
    // 0 as the sign that the sender is done. Index 11 is the cancel request shared by the senders.
    std::atomic<uint8_t> busy[12] = {};
    std::atomic<bool> passCommandFailed{false};
    // What SendPassCommand returns; a test sets -1 to make the command fail.
    std::atomic<int32_t> passCommandResult{0};
    // Guards the logs and the pass command lists, since the senders of several boards call in from
    // their own threads.
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> logs;
    std::vector<int32_t> passCommandBoards;
    std::vector<int32_t> passCommandYSteps;
    ErrorLog errorLog;

    // Hands out a reference, so the sender thread and the test work on the same atomic.
    std::atomic<uint8_t>& BusyFlag(int index) override { return busy[index]; }
    bool IsPauseActive() override { return false; }
    std::atomic<bool> extraPass{false};
    bool IsExtraPassPending() override { return extraPass.load(); }
    bool IsPatternPrint() override { return false; }
    void SetPassCommandFailed() override { passCommandFailed = true; }
    void WriteLog(int code, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        logs.emplace_back(code, text);
    }
    void WriteErrorLog(int code, const std::string& text) override { errorLog.Write(code, text); }
    // The band and frame numbers change places here: the link function takes the board first. The
    // same holds for CheckPrintReturn.
    bool SendPrintInstruction(double band, double frames, Cwinpcap* board) override {
        return ::SendPrintInstruction(board, band, frames, nullptr);
    }
    bool CheckPrintReturn(Cwinpcap* board, double band, double frames) override {
        return ::CheckPrintReturn(board, band, frames, nullptr);
    }
    // Sets the fields, encodes them into the message's own buffer and sends that buffer.
    // SendPacketWithRetry gives 0 for success, which is turned into 1 here, and any other result
    // into 0.
    int SendPrintCommand(Cwinpcap* board) override {
        _Message* msg = board->GetMessage("打印指令");
        Decode* codec = board->GetCodec();
        // Held until after the send, because rawbuf belongs to the message and another thread
        // could encode into it meanwhile.
        ScopedLock hold(&msg->lock);
        codec->setValue(msg, "type", 2);
        codec->setValue(msg, "checkn", 0);
        codec->recode_msg(msg, msg->rawbuf);
        return board->SendPacketWithRetry(msg->rawbuf, uint32_t(codec->getMsgRawLength(msg))) == 0 ? 1 : 0;
    }
    // Sends nothing: it keeps the board number and the ystep and returns the result the test has
    // chosen. A null board is noted as -1.
    int32_t SendPassCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t ystep, int32_t,
                            Cwinpcap* board, int32_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        passCommandBoards.push_back(board ? board->GetBoardNumber() : -1);
        passCommandYSteps.push_back(ystep);
        return passCommandResult.load();
    }
    // Fixed so that pulse counts can be worked out by hand: a feed of 10.0 divided by 0.5 gives
    // 20.
    double GetStepFactorForNozzles(double) override { return 0.5; }

    // Counts over the whole life of the window, so a test with several rows has to compare with an
    // earlier count.
    size_t CountLog(int code) {
        std::lock_guard<std::mutex> lock(mutex);
        return size_t(std::count_if(logs.begin(), logs.end(), [code](const auto& l) { return l.first == code; }));
    }
};

// Records of one board: columns x heads frames with a data pattern per board and frame.
std::vector<uint8_t> MakeRecords(const Cwinpcap& link, int board, int columns, int heads, uint32_t bandIndex,
                                 int firstColumn, uint32_t clockStartSeconds = 0) {
    // Starts as zeros, and the columns before firstColumn stay that way. A sender that began at
    // the wrong column would send these empty records and fail the comparison.
    std::vector<uint8_t> block(size_t(columns) * heads * BandFrame::kRecordBytes, 0);
    BandFrameClock clock{clockStartSeconds, 0};
    // The time stamp step from one frame to the next depends on the head count; the four-head
    // boards used here get 15.
    const uint32_t step = heads == 8 ? 7 : 15;
    for (int c = firstColumn; c < columns; ++c)
        for (int h = 0; h < heads; ++h) {
            // The frame index counts from the first fired column, while the place in the block
            // counts from column 0. With firstColumn 3 and 4 heads, the record at place 12 has
            // index 0, and column 65, head 3 has index 62 x 4 + 3 = 251.
            const uint32_t n = uint32_t((c - firstColumn) * heads + h);
            uint8_t* record = block.data() + (size_t(c) * heads + h) * BandFrame::kRecordBytes;
            BandFrame::Reset(record, uint8_t(link.GetLearnedBoardByte()), bandIndex, n, link.GetPcWord());
            for (size_t i = 0; i < sizeof(BandFrame::data); ++i)
                record[offsetof(BandFrame, data) + i] = uint8_t(board * 97 + n * 31 + i);
            StepBandFrameTimestamp(record, &clock, clock, step);
            // Comes last, when header, data and time stamp have their final bytes.
            SetBandFrameChecksum(record);
        }
    return block;
}

// Connects real links to simulated boards, one veth pair and one namespace side per board. A test
// calls Start, runs senders with Sender, ends each with Finish, and then compares what the board
// simulation holds with the records it handed over.
class BandSendVeth : public ProgramFolderTest {
protected:
    // Skips where veth cannot be used. Skip and fatal assertions return from this function only,
    // so each test must check for them right after the call.
    void Start(int boards, double statusInterval = 0.02) {
        const std::string why = VethNetwork::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        net_ = std::make_unique<VethNetwork>(boards);
        ASSERT_TRUE(net_->ok()) << net_->error();
        for (int k = 0; k < boards; ++k) {
            // Two codecs per board, the even one for the simulation and the odd one for the link,
            // so the two sides do not share codec state. Board 0's link uses codecs_[1], board 1's
            // codecs_[3].
            codecs_.push_back(LoadBoardDefinitions());
            codecs_.push_back(LoadBoardDefinitions());
            ports_.push_back(std::make_unique<PcapPort>());
            // The port is opened from inside the board's namespace, where its end of the pair
            // lives. The ASSERT leaves only the lambda; the test sees the failure through
            // HasFatalFailure.
            net_->InBoardNamespace([&] { ASSERT_EQ(ports_.back()->Open(net_->BoardAdapter(k)), 0); });
            BoardSimConfig config;
            config.statusInterval = statusInterval;
            config.headCount = 4;
            // The board byte counts from 0, while the board number given to the link below counts
            // from 1.
            config.boardByte = uint8_t(k);
            // The simulation works on the port and codec by reference. Both are held through
            // unique_ptr, so their addresses stay the same when the vectors grow for the next
            // board.
            sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_[codecs_.size() - 2], config));
            sims_.back()->Start();
            runs_.push_back(std::make_shared<std::vector<size_t>>());
            sent_.push_back(std::make_shared<std::vector<std::vector<uint8_t>>>());
            frames_.push_back(std::make_shared<std::vector<uint32_t>>());
            auto link = std::make_unique<Cwinpcap>();
            auto runs = runs_.back();
            auto sent = sent_.back();
            auto frames = frames_.back();
            // The lambda holds its own shared pointers, so the lists exist for as long as the link
            // can ask for a port.
            link->SetPortFactory([runs, sent, frames] { return std::make_unique<CountingPort>(runs, sent, frames); });
            link->SetBoardIndex(-1);
            link->SetBoardNumber(k + 1);
            link->SetCodec(codecs_.back().get());
            link->SetConfiguredAdapters({net_->PcAdapter(k)});
            link->SetReplyWait(1.0);
            // Comes after all settings of the link, so the thread starts with the factory, codec
            // and adapter in place.
            link->StartReceiveThread();
            links_.push_back(std::move(link));
        }
        // A loop of its own, so that the boards connect side by side and not one after the other.
        // pointers_ is filled in board order, and the senders index it by board.
        for (auto& link : links_) {
            ASSERT_TRUE(WaitFor([&] { return link->IsConnected() != 0; }, 30)) << DayLogs();
            pointers_.push_back(link.get());
        }
    }
    // Joins the program's log files for a failure message and keeps the last 3000 bytes: 5000
    // bytes are cut from position 2000 on. With the error code a missing folder gives an empty
    // text and no exception.
    std::string DayLogs() {
        std::string all;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(Exe("Log"), error)) {
            std::ifstream in(e.path(), std::ios::binary);
            all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }
    // Stops both ends before destroying anything, since their threads use the ports and codecs.
    // The links and simulations go first, then the network, and the base class cleans up last.
    // After a skipped Start the lists are empty and the loops do nothing.
    void TearDown() override {
        for (auto& link : links_) link->StopReceiveThread();
        for (auto& sim : sims_) sim->Stop();
        links_.clear();
        sims_.clear();
        net_.reset();
        ProgramFolderTest::TearDown();
    }
    // Runs one board's sender on its own thread; the returned thread is joined by the caller.
    std::thread Sender(int board, std::vector<uint8_t>& records, int columns, int firstColumn, int lastColumn,
                       uint32_t bandIndex, PRINTCMDINFO command = {}) {
        // The job keeps a bare pointer into `records`, so the caller must neither destroy nor
        // resize the vector until the sender is joined. The sender may also write into it.
        BandSendJob job;
        job.records = records.data();
        job.bandIndex = int32_t(bandIndex);
        // Counts the frames of all columns, fired or not: 70 columns give 280, even if only 252
        // are sent.
        job.frameTotal = uint32_t(columns * 4);
        job.firstColumn = firstColumn;
        job.columns = uint32_t(columns);
        job.lastColumn = lastColumn;
        // Set before the thread exists. If the thread set it, Finish could see the 0 of a sender
        // that has not started yet and take it for done.
        window_.busy[board] = 1;
        // Job and command are captured by value, because the originals are gone when this function
        // returns.
        return std::thread([this, board, job, command] {
            SendBandThread(window_, unsigned(board), job, pointers_, std::vector<int32_t>(pointers_.size(), 4), command);
        });
    }
    // Joins a sender; one still running after `seconds` is a hang: the cancel request ends it.
    void Finish(std::thread& sender, int board, double seconds = 60) {
        if (!WaitFor([&] { return window_.busy[board].load() == 0; }, seconds)) {
            ADD_FAILURE() << "sender of board " << board << " still running";
            window_.busy[11] = 1;
        }
        // Needed after a reported hang as well: destroying a std::thread that was not joined ends
        // the whole program.
        sender.join();
    }
    // Returns a copy, so a later run does not change what the test is comparing.
    std::vector<size_t> Runs(int board) { return *runs_[size_t(board)]; }

    Window window_;
    std::unique_ptr<VethNetwork> net_;
    // Declared before the simulations and links that use them, so the codecs are destroyed after
    // these.
    std::vector<std::unique_ptr<Decode>> codecs_;
    std::vector<std::unique_ptr<PcapPort>> ports_;
    std::vector<std::unique_ptr<BoardSim>> sims_;
    std::vector<std::shared_ptr<std::vector<size_t>>> runs_;
    std::vector<std::shared_ptr<std::vector<std::vector<uint8_t>>>> sent_;
    std::vector<std::shared_ptr<std::vector<uint32_t>>> frames_;  // band frames transmitted, in order
    std::vector<std::unique_ptr<Cwinpcap>> links_;
    // The same links as in links_, not owned, in the form the senders take.
    std::vector<Cwinpcap*> pointers_;
};

constexpr size_t kRecord = BandFrame::kRecordBytes;

// Frame i on the board has to equal the i-th record from firstColumn on, without the record
// header, which is not part of the frame. With firstColumn 3 and 4 heads, frame 0 is record 12.
// The loop covers only the frames the state holds, so an empty state passes and callers check the
// count themselves.
void ExpectBufferEqualsRecords(const BandBufferState& state, const std::vector<uint8_t>& records, int firstColumn,
                               int heads) {
    for (size_t i = 0; i < state.frames.size(); ++i) {
        ASSERT_EQ(state.frames[i].size(), size_t(BandFrame::kFrameBytes)) << i;
        const uint8_t* expected = records.data() + (size_t(firstColumn) * heads + i) * kRecord + BandFrame::kHeaderBytes;
        ASSERT_TRUE(std::equal(state.frames[i].begin(), state.frames[i].end(), expected)) << "frame " << i;
    }
}

// The plain case without faults: two senders run at the same time, and each board must get its own
// data complete, in chunks and without a resend.
TEST_F(BandSendVeth, TwoBoardsReceiveEveryFrameOnceAndOnlyLaterBoardsSendThePassCommand) {
    Start(2);
    // A skip or fatal failure inside Start does not end the test by itself, and the lines below
    // need the links.
    if (IsSkipped() || HasFatalFailure()) return;
    // 70 columns of 4 heads, fired 3 .. 65: n = 63 x 4 = 252 frames, chunks of 100, 100, 52.
    std::vector<std::vector<uint8_t>> records{MakeRecords(*links_[0], 0, 70, 4, 5, 3), MakeRecords(*links_[1], 1, 70, 4, 5, 3)};
    PRINTCMDINFO second(1, 4, 2, 100, 63, 20000, 10.0, 1, 1, 5, 0, 1, 8.0);
    PRINTCMDINFO first = second;
    // The two commands differ in the board index alone, so the missing pass command of the first
    // sender follows from its index.
    first.boardIndex = 0;
    std::thread a = Sender(0, records[0], 70, 3, 65, 5, first);
    std::thread b = Sender(1, records[1], 70, 3, 65, 5, second);
    Finish(a, 0);
    Finish(b, 1);
    for (int k = 0; k < 2; ++k) {
        const BandBufferState state = sims_[size_t(k)]->PrintData();
        // Fatal, because the checks that follow compare frame by frame and mean little with a
        // wrong count.
        ASSERT_EQ(state.frameCount, 252u);
        EXPECT_EQ(state.badChecksums, 0u);
        // receipts counts the arrivals of each frame; 1 everywhere means that nothing was lost or
        // sent twice.
        for (size_t i = 0; i < state.receipts.size(); ++i) EXPECT_EQ(state.receipts[i], 1u) << k << ":" << i;
        ExpectBufferEqualsRecords(state, records[size_t(k)], 3, 4);
        EXPECT_EQ(Runs(k), (std::vector<size_t>{100 * kRecord, 100 * kRecord, 52 * kRecord})) << k;
        EXPECT_EQ(window_.busy[k].load(), 0);
    }
    // Only the second board's sender sends a pass command, its feed turned into pulses.
    EXPECT_EQ(window_.passCommandBoards, std::vector<int32_t>{2});
    // The feed of 10.0 in the command divided by the window's step factor 0.5 gives 20.
    EXPECT_EQ(window_.passCommandYSteps, std::vector<int32_t>{20});
    // A report of n - 1 at once: no error-log line.
    EXPECT_FALSE(std::ifstream(ErrorLog::FilePath()).good());
}

// A false report from the board decides where the second attempt starts, and the run lengths show
// how the rest is cut into chunks.
TEST_F(BandSendVeth, ChunksOfOneHundredFromTheResumeIndex) {
    Start(1);
    if (IsSkipped() || HasFatalFailure()) return;
    struct Row {
        int64_t report;
        std::vector<size_t> secondRuns;
    };
    // 100 columns of 4 heads: n = 400. The board claims 150 (n - start = 250), 300 (100) once.
    for (const Row& row : {Row{150, {100 * kRecord, 100 * kRecord, 50 * kRecord}}, Row{300, {100 * kRecord}}}) {
        // The list goes on growing over the rows, and the offsets below count from the start of
        // this row.
        runs_[0]->clear();
        // The report doubles as band index, which gives each row a band of its own.
        std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 100, 4, uint32_t(row.report), 0);
        PrintDataFaults faults;
        // Only the first reply is false. The board really holds all 400 frames, so the next true
        // reply lets the sender finish.
        faults.overrideIndexReplies = 1;
        faults.overrideIndex = row.report;
        sims_[0]->SetPrintDataFaults(faults);
        std::thread t = Sender(0, records, 100, 0, 99, uint32_t(row.report));
        Finish(t, 0);
        std::vector<size_t> runs = Runs(0);
        // The first attempt always takes 400 / 100 = 4 runs, so the second begins at position 4.
        // For a report of 150 that makes at least 4 + 3 = 7 runs.
        ASSERT_GE(runs.size(), 4u + row.secondRuns.size()) << row.report;
        EXPECT_EQ(std::vector<size_t>(runs.begin() + 4, runs.begin() + 4 + long(row.secondRuns.size())), row.secondRuns);
    }
    // n - start = 0 sends nothing and succeeds.
    runs_[0]->clear();
    std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 1, 4, 1, 0);
    // Calls the link directly, without a sender: one column of 4 heads has 4 frames and the start
    // is 4 as well.
    EXPECT_TRUE(links_[0]->SendBandFrames(records.data(), 4, 1, 4, 4));
    EXPECT_TRUE(Runs(0).empty());
}

// A true loss on the way: the resend has to begin at the index the board reports, which is the
// last frame it holds and not the first one missing.
TEST_F(BandSendVeth, LostFramesAreSentAgainFromTheBoardsIndexAndLogged) {
    Start(1);
    if (IsSkipped() || HasFatalFailure()) return;
    // n = 200; the board loses 41 .. 59 and holds 0 .. 40 in order: it reports 40.
    std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 50, 4, 7, 0);
    PrintDataFaults faults;
    // The board drops each of these frames on its first arrival only, so the resend gets through.
    faults.dropFrom = 41;
    faults.dropTo = 59;
    sims_[0]->SetPrintDataFaults(faults);
    std::thread t = Sender(0, records, 50, 0, 49, 7);
    Finish(t, 0);
    const BandBufferState state = sims_[0]->PrintData();
    // Frames 0 to 39 arrive once. Frame 40 is the resume index and arrives twice. Frames 41 to 59
    // are lost once and so count only their second arrival, and 60 to 199 arrive in both attempts.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(state.receipts[size_t(i)], i < 40 || (i > 40 && i < 60) ? 1u : 2u) << i;
    ExpectBufferEqualsRecords(state, records, 0, 4);
    std::ifstream in(ErrorLog::FilePath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 40 is the resume index and 7 the band index given to the sender.
    EXPECT_NE(text.find("16218 Resend:40,Index:0,Pass:7"), std::string::npos) << text;
}

TEST_F(BandSendVeth, FifthAttemptRestampsHeadersTimeStampsAndChecksums) {
    Start(1);
    if (IsSkipped() || HasFatalFailure()) return;
    // Clock of the block starts at 5 s; the board reports 40 four times, so there is a fifth attempt.
    std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 50, 4, 9, 0, 5);
    PrintDataFaults faults;
    // Four false replies answer the first four attempts; the fifth is the one that gets a true
    // answer.
    faults.overrideIndexReplies = 4;
    faults.overrideIndex = 40;
    sims_[0]->SetPrintDataFaults(faults);
    std::thread t = Sender(0, records, 50, 0, 49, 9);
    Finish(t, 0);
    // Logged once, so the rebuild happens for one attempt and not for each resend.
    EXPECT_EQ(window_.CountLog(16226), 1u);
    // Looks into the caller's own vector: the sender rewrites the headers in place. The seconds
    // were 5 at the start, so zeros here prove the restamping.
    for (uint32_t i = 0; i < 200; ++i) {
        const uint8_t* r = records.data() + i * kRecord;
        // The least significant byte comes first here, unlike in the frame index. With 15 per
        // frame, frame 199 has 2985.
        const uint32_t micros = uint32_t(r[4]) | uint32_t(r[5]) << 8 | uint32_t(r[6]) << 16 | uint32_t(r[7]) << 24;
        // The OR of the four bytes is 0 only if each of them is.
        EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0) << i;
        EXPECT_EQ(micros, i * 15) << i;
        EXPECT_EQ(FrameIndexOf(r), i);
    }
    const BandBufferState state = sims_[0]->PrintData();
    EXPECT_EQ(state.HeldInOrder(), 200u);
}

// The records handed over are full of pattern bytes, so zeros on the board show that the sender
// built its own frames.
TEST_F(BandSendVeth, TheAddedPassSendsBuiltBlankFrames) {
    Start(1);
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 30, 4, 2, 0);  // n = 120, data not used
    // Set before the thread starts, so the sender finds it at its first look.
    window_.extraPass = true;
    std::thread t = Sender(0, records, 30, 0, 29, 2);
    Finish(t, 0);
    const BandBufferState state = sims_[0]->PrintData();
    ASSERT_EQ(state.HeldInOrder(), 120u);
    EXPECT_EQ(state.badChecksums, 0u);
    for (uint32_t i = 0; i < 120; ++i) {
        const FrameView f = state.frames[i];
        // The data bytes are 24 to 827 of the frame. The bytes before them are header and are not
        // expected to be zero.
        EXPECT_TRUE(std::all_of(f.begin() + 24, f.begin() + 24 + 804, [](uint8_t b) { return b == 0; })) << i;
        EXPECT_EQ(state.receipts[i], 1u);
    }
}

// While the board is full no chunk may go out, and afterwards the band must still arrive whole.
// The order of status and replies varies from run to run, so the checks tie sends, receipts and
// log lines to each other and do not expect fixed numbers.
TEST_F(BandSendVeth, FullBoardGetsNoChunkUntilItHasRoomAndTheBandCompletes) {
    Start(1);
    if (IsSkipped() || HasFatalFailure()) return;
    links_[0]->SetFullFlagLatch(1);
    // Waits until the link itself has taken in a status with this flag, so the sender does not
    // start on an older value.
    ASSERT_TRUE(WaitFor([&] { return links_[0]->GetParamValue("板卡状态", "FullFlag") == 1; }, 10));
    std::vector<uint8_t> records = MakeRecords(*links_[0], 0, 100, 4, 3, 0);  // n = 400
    // The board says full from frame 99 on and loses each of 100 .. 399 the first time it comes, so
    // the status that says full is on the wire before the reply to the check that asks for more.
    PrintDataFaults faults;
    faults.fullHoldSeconds = 2.0;
    faults.fullAtFrame = 99;
    faults.dropFrom = 100;
    faults.dropTo = 399;
    sims_[0]->SetPrintDataFaults(faults);
    const auto began = Clock::now();
    std::thread t = Sender(0, records, 100, 0, 99, 3);
    Finish(t, 0);
    // The hold lasts 2.0 s; the limit is 100 ms lower to leave room for timing differences.
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(1900));
    const BandBufferState state = sims_[0]->PrintData();
    EXPECT_EQ(state.framesWhileFull, 0u);
    EXPECT_EQ(state.HeldInOrder(), 400u);
    // The frames in the order sent: an attempt is a run of consecutive frames. The first starts at
    // 0, each later one at a resume index the sender logged.
    const std::vector<uint32_t> frames = *frames_[0];
    std::vector<uint32_t> starts;
    std::string trace = "sent:";
    // Cuts the list into runs of consecutive frames: 0 to 99 followed by 99 to 399 gives the
    // starts 0 and 99 and the trace "sent: 0-99 99-399".
    for (size_t k = 0; k < frames.size(); ++k) {
        // Keeps the failure message to roughly the first 30 runs, however often the sender tried
        // again.
        const bool traced = starts.size() <= 30;
        if (k == 0 || frames[k] != frames[k - 1] + 1) {
            starts.push_back(frames[k]);
            if (traced) trace += " " + std::to_string(frames[k]) + "-";
        }
        if (traced && (k + 1 == frames.size() || frames[k + 1] != frames[k] + 1)) trace += std::to_string(frames[k]);
    }
    std::vector<std::string> logged;
    {
        std::lock_guard<std::mutex> lock(window_.mutex);
        for (const auto& [code, text] : window_.logs)
            if (code == 16221) logged.push_back(text);
    }
    // Fatal, since front() and begin() + 1 below need at least one element.
    ASSERT_FALSE(starts.empty());
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(starts.front(), 0u) << trace;
    EXPECT_EQ(logged.front(), "0");
    // Each start of a resend must have been logged at least as often. More log lines than starts
    // are fine: a resend that begins at exactly the next frame does not break the run and is not
    // counted as a start.
    for (size_t k = 1; k < starts.size(); ++k) {
        const std::string r = std::to_string(starts[k]);
        EXPECT_LE(std::count(starts.begin() + 1, starts.end(), starts[k]),
                  std::count(logged.begin() + 1, logged.end(), r))
            << r << " " << trace;
    }
    // Every receipt matches a send, less the first arrival of 100 .. 399 the board loses; a frame
    // comes again only in a resend that starts at it. How many resends start at 99 is timing: a
    // sender that reads the full status before its second chunk has 100 .. 399 lost by its first
    // resend, so it resends from 99 twice.
    std::vector<uint32_t> sends(400, 0);
    for (uint32_t i : frames) {
        // Fatal, as the value is used as an index into the 400 counters right after.
        ASSERT_LT(i, 400u);
        ++sends[i];
    }
    for (uint32_t i = 0; i < 400; ++i) {
        // The board drops the first arrival of these frames, so a frame sent twice is received
        // once. A frame that was not sent cannot have been lost.
        const uint32_t lost = i >= 100 && sends[i] > 0 ? 1 : 0;
        EXPECT_EQ(state.receipts[i], sends[i] - lost) << i << " " << trace;
        // One receipt for the first delivery and one more for each resend that starts at this
        // frame, because a resend begins with a frame the board already holds.
        EXPECT_EQ(state.receipts[i], 1 + uint32_t(std::count(starts.begin() + 1, starts.end(), i))) << i << " " << trace;
        if (i < 99) {
            EXPECT_EQ(sends[i], 1u) << i << " " << trace;  // held before the first check
        }
    }
    // Frame 99 is the last one held when the board is full, so at least one resend starts from it.
    EXPECT_GE(state.receipts[99], 2u) << trace;
}

// Runs one sender per row against a faulty second board, on the same links throughout. Rows with a
// cancel time would go on trying until cancelled; the others must finish by themselves.
TEST_F(BandSendVeth, FailuresEndTheSenderWithoutAHang) {
    Start(2);
    if (IsSkipped() || HasFatalFailure()) return;
    // passResult is what the window returns for the pass command, and expectPassFailed tells
    // whether the sender must report it as failed.
    struct Row {
        const char* name;
        PrintDataFaults faults;
        bool silent;
        double cancelAfter;  // seconds; < 0: no cancel
        int32_t passResult;
        bool expectPassFailed;
    };
    // Starts from default faults, so a row names only the fields it changes.
    auto faults = [](auto set) {
        PrintDataFaults f;
        set(f);
        return f;
    };
    // The valid indexes are 0 to 119, so both 120 and -1 lie just outside and have to be rejected.
    // A count of -1 stands for a fault that does not run out.
    const std::vector<Row> rows{
        {"silent during the announce", {}, true, 0.5, 0, false},
        {"never acknowledges", faults([](PrintDataFaults& f) { f.unansweredInstructions = -1; }), false, 0.5, 0, false},
        {"default index on every attempt", faults([](PrintDataFaults& f) { f.defaultIndexReplies = -1; }), false, 1.5, 0,
         false},
        {"index n once", faults([](PrintDataFaults& f) { f.overrideIndexReplies = 1; f.overrideIndex = 120; }), false, -1,
         0, false},
        {"index -1 once", faults([](PrintDataFaults& f) { f.overrideIndexReplies = 1; f.overrideIndex = -1; }), false, -1,
         0, false},
        {"pass command fails", {}, false, -1, -1, true},
    };
    uint32_t band = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows use the band indexes 101 to 106, so no row shares a band with an earlier one.
        ++band;
        // The previous row may have left the cancel request set, which would end the next sender
        // too early.
        window_.busy[11] = 0;
        window_.passCommandFailed = false;
        window_.passCommandResult = row.passResult;
        window_.passCommandBoards.clear();
        // The log keeps the lines of earlier rows, so the checks below look at the growth since
        // here.
        const size_t reruns = window_.CountLog(16264), rejects = window_.CountLog(16265);
        // The second board is used because the first board's sender sends no pass command, and the
        // last row needs one.
        sims_[1]->SetPrintDataFaults(row.faults);
        FaultPlan plan;
        plan.silent = row.silent;
        sims_[1]->SetFaults(plan);
        std::vector<uint8_t> records = MakeRecords(*links_[1], 1, 30, 4, band, 0);  // n = 120
        PRINTCMDINFO command(1, 4, 2, 0, 30, 1000, 0, 1, 1, int32_t(band), 0, 1, 8.0);
        const auto began = Clock::now();
        std::thread t = Sender(1, records, 30, 0, 29, band, command);
        if (row.cancelAfter >= 0) {
            // Gives the sender time to get into the fault before the cancel request comes.
            std::this_thread::sleep_for(std::chrono::duration<double>(row.cancelAfter));
            window_.busy[11] = 1;
        }
        Finish(t, 1, 20);
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(20));
        EXPECT_EQ(window_.busy[1].load(), 0);
        // The faults are lifted before the wait at the end of the loop, as a silent board would
        // not be seen again.
        sims_[1]->SetFaults(FaultPlan{});
        sims_[1]->SetPrintDataFaults(PrintDataFaults{});
        const BandBufferState state = sims_[1]->PrintData();
        // A cancelled sender must not move the printer on, so it sends no pass command. The others
        // send exactly one, to board number 2, after the board holds all 120 frames.
        if (row.cancelAfter >= 0) {
            EXPECT_TRUE(window_.passCommandBoards.empty());
        } else {
            EXPECT_EQ(window_.passCommandBoards, std::vector<int32_t>{2});
            EXPECT_EQ(state.HeldInOrder(), 120u);
        }
        // The check hangs on the row's text: renaming the row without changing it here would drop
        // the check unnoticed.
        if (std::string(row.name) == "default index on every attempt") {
            // Within the 1.5 s before the cancel, the band has to be announced again and again, at
            // least three times.
            EXPECT_GE(window_.CountLog(16264) - reruns, 3u);
            EXPECT_GE(state.announcements, 3u);
        }
        // True for names that begin with "index ", which are the rows with index n and index -1,
        // but not for "default index on every attempt".
        if (std::string(row.name).rfind("index ", 0) == 0) {
            EXPECT_EQ(window_.CountLog(16265) - rejects, 1u);
            EXPECT_EQ(state.receipts[0], 2u);  // sent again from 0
        }
        EXPECT_EQ(window_.passCommandFailed.load(), row.expectPassFailed);
        if (row.expectPassFailed) {
            // This row sets no cancel itself, so the 1 comes from the sender: a failed pass
            // command stops the other senders too.
            EXPECT_EQ(window_.busy[11].load(), 1);
            EXPECT_GE(window_.CountLog(16305), 1u);
        }
        // Let the link see the board again before the next row.
        ASSERT_TRUE(WaitFor([&] { return links_[1]->IsConnected() && links_[1]->SecondsSinceLastReceive() < 0.5; }, 15));
    }
}

// A pass block of the print data engine from a synthetic PRN job, eight heads routed as two
// boards of four: each board's sender delivers exactly that board's records.
TEST_F(BandSendVeth, EnginePassBlockOfTwoBoardsOfFourHeads) {
    Start(2);
    if (IsSkipped() || HasFatalFailure()) return;
    EngineJobFixture engine(8);
    // A reference, so the lines below change the settings the engine will use.
    BandFrameSettings& f = engine.h.frames;
    f.boardHeads = {4, 4};
    f.boardBytes.clear();
    f.addressWords.clear();
    f.routingTable.clear();
    for (int k = 0; k < 2; ++k) {
        // Taken from the connected links, so the engine writes the same address bytes that the
        // boards were learned with. This is why Start has to come first.
        f.boardBytes.push_back(uint8_t(links_[size_t(k)]->GetLearnedBoardByte()));
        f.addressWords.push_back(links_[size_t(k)]->GetPcWord());
        // Gives eight entries in head order; engine head 5 goes to board 1 as its head 1.
        for (int h = 0; h < 4; ++h) f.routingTable.push_back(BandFrameSettings::RouteEntry(uint8_t(k), uint8_t(h)));
    }
    for (int i = 0; i < 8; ++i) engine.h.offsets[size_t(i)] = 800 * i;  // heads one below the other
    std::vector<CopiedBlock> blocks;
    engine.path = engine.dir.File("job.prn");
    ASSERT_TRUE(synthprn::WriteFile(engine.path, synthprn::File(engine.shape)));
    // The job keeps a bare pointer into engine.path, so the path must not be changed from here on.
    engine.job.prnPath = engine.path.c_str();
    engine.h.Bind();
    PrnEngine::OpenError error;
    auto handle = engine.engine.Open(engine.job, engine.h.s, &error);
    ASSERT_TRUE(handle) << int(error.failure);
    handle->Start();
    DrainAndClose(*handle, blocks, 5000);
    // Takes the first block that is not blank and has at least one fired column.
    auto printing = std::find_if(blocks.begin(), blocks.end(), [](const CopiedBlock& b) {
        return b.header.blank == 0 && b.header.lastColumn >= b.header.firstColumn;
    });
    ASSERT_NE(printing, blocks.end());
    const PassBlockHeader& header = printing->header;
    const int columns = header.columns;
    ASSERT_EQ(printing->frames.size(), size_t(columns) * 8 * kRecord);
    std::vector<std::vector<uint8_t>> records;
    for (int k = 0; k < 2; ++k) {
        // The block holds all records of board 0 first and then those of board 1. With 100
        // columns, board 1 starts at record 400.
        const auto from = printing->frames.begin() + long(size_t(k) * columns * 4 * kRecord);
        records.emplace_back(from, from + long(size_t(columns) * 4 * kRecord));
    }
    ASSERT_NE(records[0], records[1]);  // each board has data of its own
    // The band index the frames carry (big-endian, frame bytes 16-19).
    const uint8_t* first = records[0].data() + BandFrame::kHeaderBytes + 16;
    // Read from the frame itself, so that the sender announces the same band as the frames it
    // sends.
    const uint32_t band = uint32_t(first[0]) << 24 | uint32_t(first[1]) << 16 | uint32_t(first[2]) << 8 | first[3];
    std::thread a = Sender(0, records[0], columns, header.firstColumn, header.lastColumn, band);
    std::thread b = Sender(1, records[1], columns, header.firstColumn, header.lastColumn, band);
    Finish(a, 0);
    Finish(b, 1);
    // Only the fired columns are sent: columns 3 to 65 would give 63 x 4 = 252.
    const uint32_t n = uint32_t(header.lastColumn - header.firstColumn + 1) * 4;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const BandBufferState state = sims_[size_t(k)]->PrintData();
        ASSERT_EQ(state.frameCount, n);
        EXPECT_EQ(state.badChecksums, 0u);
        for (size_t i = 0; i < state.receipts.size(); ++i) EXPECT_EQ(state.receipts[i], 1u) << i;
        ExpectBufferEqualsRecords(state, records[size_t(k)], header.firstColumn, 4);
    }
}

// The window's side of the motor profile: the job's speeds, the main message of the window.
class MotorWindow : public MotorParameterServices {
public:
    // Keeps the codec by reference; it must outlive the window, whose destructor gives the message
    // back to it.
    MotorWindow(Decode& codec, std::vector<Cwinpcap*> boards) : codec_(codec), boards_(std::move(boards)) {}
    ~MotorWindow() override {
        if (msg_ != nullptr) codec_.ReleaseMessage(msg_);
    }
    void WriteLog(int, const std::string&) override {}
    Decode* Codec() override { return &codec_; }
    _Message* MainMessage(const std::string& name) override {
        // Created at the first call and kept. Later calls get the same message, whatever name they
        // ask for.
        if (msg_ == nullptr) msg_ = codec_.create_msg_by_Name(name);
        return msg_;
    }
    std::vector<Cwinpcap*> Boards() override { return boards_; }
    int GetCurrentStepNozzles() override { return 64; }
    void SetCurrentYSpeed(double) override {}
    double GetCurrentYSpeed() override { return 0; }
    bool IsPatternPrint() override { return false; }
    bool IsStepPatternActive() override { return false; }
    // Each speed has a value of its own, so a mix-up shows in the decoded profile; this one must
    // come out as maxspeed.
    double GetAdjustedYSpeed() override { return 3210; }
    double GetManualStepSpeed() override { return 900; }
    double GetXPrintSpeedHz() override { return 30000; }
    bool IsWaitStepTemp() override { return true; }
    int32_t WriteParameter(_Message*, const std::string&) override { return 0; }
    int32_t WriteParameterToBoard(_Message*, const std::string&, int32_t) override { return 0; }
    // Counted and not shown, so the test can require that there was none.
    void ShowSendFailure() override { ++failures; }
    int failures = 0;

private:
    Decode& codec_;
    std::vector<Cwinpcap*> boards_;
    _Message* msg_ = nullptr;
};

// Checks the bytes that left each link, not what the window was told: one profile per board, with
// the expected values.
TEST_F(BandSendVeth, YMotorProfileGoesToEveryBoard) {
    Start(2);
    if (IsSkipped() || HasFatalFailure()) return;
    // The codec of the first board's link, used here both to build the profile and to decode what
    // was sent.
    Decode& codec = *codecs_[1];
    MotorWindow window(codec, pointers_);
    // Drops what the links sent while connecting, so that only frames from here on are counted.
    for (auto& sent : sent_) sent->clear();
    SendYMotorParameters(window, 0);
    EXPECT_EQ(window.failures, 0);
    _Message* msg = codec.create_msg_by_Name("参数设置");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        int profiles = 0;
        // Other traffic may be in the list. Frames under 28 bytes are passed over first, because
        // bytes 20 to 27 are read: two big-endian words that must be 1 and 6.
        for (const std::vector<uint8_t>& f : *sent_[size_t(k)]) {
            // "参数设置": type 1, command word 6.
            if (f.size() < 28 || f[23] != 1 || f[27] != 6 || f[20] || f[21] || f[22] || f[24] || f[25] || f[26]) continue;
            ++profiles;
            // Overwrites the fields of the one message, so the values are checked before the next
            // frame is decoded.
            codec.decode_msg(msg, f.data(), int(f.size()));
            EXPECT_EQ(codec.getParmentValue(msg, "maxspeed"), 3210);
            EXPECT_EQ(codec.getParmentValue(msg, "minspeed"), 500);
            EXPECT_NEAR(codec.getParmentValue(msg, "acctime"), 0.4, 1e-9);
            EXPECT_EQ(codec.getParmentValue(msg, "motorid"), 2);
        }
        // Exactly one: 0 would mean a board was left out, 2 that it was sent the profile twice.
        EXPECT_EQ(profiles, 1);
    }
    codec.ReleaseMessage(msg);
}

}  // namespace
#endif
